hb_fuzzer(unzip_update SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/unzip_update.cpp LIBS hb_updates)
