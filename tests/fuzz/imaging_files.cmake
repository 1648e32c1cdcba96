hb_fuzzer(imaging_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/imaging_files.cpp LIBS hb_imaging)
