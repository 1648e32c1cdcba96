hb_fuzzer(rules_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/rules_file.cpp LIBS hb_profiles)
