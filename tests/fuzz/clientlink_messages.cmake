hb_fuzzer(clientlink_messages SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/clientlink_messages.cpp LIBS hb_clientlink)
