hb_fuzzer(condition_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/condition_file.cpp LIBS hb_profiles)
