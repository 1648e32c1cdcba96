hb_fuzzer(database_profile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/database_profile.cpp LIBS hb_database)
