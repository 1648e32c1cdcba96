hb_fuzzer(market_pages SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/market_pages.cpp LIBS hb_pricing)
