hb_fuzzer(report_grade_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/report_grade_table.cpp LIBS hb_profiles)
