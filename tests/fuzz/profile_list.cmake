hb_fuzzer(profile_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/profile_list.cpp LIBS hb_profiles)
