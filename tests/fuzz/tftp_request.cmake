hb_fuzzer(tftp_request SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tftp_request.cpp LIBS hb_netboot)
