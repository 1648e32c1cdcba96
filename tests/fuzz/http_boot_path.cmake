hb_fuzzer(http_boot_path SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/http_boot_path.cpp LIBS hb_netboot)
