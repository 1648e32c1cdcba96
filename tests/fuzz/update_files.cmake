hb_fuzzer(update_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/update_files.cpp LIBS hb_updates)
