hb_fuzzer(user_field_template SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/user_field_template.cpp LIBS hb_profiles)
