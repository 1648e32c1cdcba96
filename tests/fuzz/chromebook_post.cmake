hb_fuzzer(chromebook_post SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chromebook_post.cpp LIBS hb_chromebook)
