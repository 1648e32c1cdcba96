hb_fuzzer(driver_index SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/driver_index.cpp LIBS hb_imaging)
