hb_fuzzer(device_log SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/device_log.cpp LIBS hb_reports)
