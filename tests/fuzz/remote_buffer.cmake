hb_fuzzer(remote_buffer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/remote_buffer.cpp LIBS hb_database)
