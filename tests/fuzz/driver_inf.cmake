hb_fuzzer(driver_inf SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/driver_inf.cpp LIBS hb_imaging)
