hb_fuzzer(wipe_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wipe_file.cpp LIBS hb_profiles)
