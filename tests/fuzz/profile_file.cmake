hb_fuzzer(profile_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/profile_file.cpp LIBS hb_profiles)
