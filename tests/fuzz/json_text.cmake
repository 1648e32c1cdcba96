hb_fuzzer(json_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_text.cpp LIBS hb_foundation)
