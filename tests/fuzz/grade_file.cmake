hb_fuzzer(grade_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/grade_file.cpp LIBS hb_profiles)
