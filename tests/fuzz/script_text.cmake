hb_fuzzer(script_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script_text.cpp LIBS hb_erp)
