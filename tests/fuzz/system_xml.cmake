hb_fuzzer(system_xml SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/system_xml.cpp LIBS hb_reports)
