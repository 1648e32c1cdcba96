hb_fuzzer(operator_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/operator_file.cpp LIBS hb_operators)
