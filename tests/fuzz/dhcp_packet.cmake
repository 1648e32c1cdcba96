hb_fuzzer(dhcp_packet SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dhcp_packet.cpp LIBS hb_netboot)
