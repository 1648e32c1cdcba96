hb_fuzzer(ftp_passive_reply SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ftp_passive_reply.cpp LIBS hb_erp)
