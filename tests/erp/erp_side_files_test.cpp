// MethodMap.ini and market.ini: their bytes, the window's map lines, the sums kept at load.
#include <gtest/gtest.h>

#include "erp/market_settings.h"
#include "erp/method_map.h"
#include "platform/state.h"
#include "support/temp_folder.h"

namespace {

// Sets the override folder with a trailing backslash so the side files resolve under
// MERVO_override/Config.
class ErpSideFilesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    State().override_folder = folder_ + "/MERVO_override\\";
  }
  void TearDown() override {
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
};

TEST(MethodMapTest, FormatsAndReadsBack) {
  // An all-empty entry is still written, and COUNT includes it.
  const std::vector<MethodMapEntry> map = {{"Purge", "NIST 800-88 Purge"}, {"", ""}};
  const std::string bytes = FormatMethodMap(map);
  EXPECT_EQ(bytes,
            "[METHOD_MAP]\r\n"
            "COUNT = 2\r\n"
            "\r\n"
            "MAP_0_NAME   = \"Purge\"\r\n"
            "MAP_0_METHOD = \"NIST 800-88 Purge\"\r\n"
            "MAP_1_NAME   = \"\"\r\n"
            "MAP_1_METHOD = \"\"\r\n");
  const std::vector<MethodMapEntry> back = ParseMethodMap(bytes);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].method, "NIST 800-88 Purge");
  EXPECT_EQ(back[1].name, "");
}

TEST(MethodMapTest, WindowLinesSplitAtFirstEqualsAndTrimmed) {
  // Each line splits at its first '='. Both halves lose blanks, quotes and a trailing dot ("a=b. "
  // becomes "a=b"). A line without '=' still gives an empty entry, so five lines give five
  // entries.
  const std::vector<MethodMapEntry> map =
      MethodMapFromLines({"Clear = DoD 3 Pass", "  'Wipe' = a=b. ", "no equals sign", "=", "x ="});
  ASSERT_EQ(map.size(), 5u);
  EXPECT_EQ(map[0].name, "Clear");
  EXPECT_EQ(map[0].method, "DoD 3 Pass");
  EXPECT_EQ(map[1].name, "Wipe");
  EXPECT_EQ(map[1].method, "a=b");
  EXPECT_EQ(map[2].name, "");
  EXPECT_EQ(map[2].method, "");
  EXPECT_EQ(map[4].name, "x");
}

TEST_F(ErpSideFilesTest, MapOfFortyLinesKeepsTheFirstThirtyTwo) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("name" + std::to_string(i) + " = method" + std::to_string(i));
  // Forty entries go in, and only the first thirty-two are saved and read back, with COUNT = 32.
  ASSERT_TRUE(SaveMethodMap(MethodMapFromLines(lines)));
  const std::vector<MethodMapEntry> back = LoadMethodMap();
  ASSERT_EQ(back.size(), 32u);
  EXPECT_EQ(back[31].name, "name31");
  EXPECT_EQ(back[31].method, "method31");
  EXPECT_NE(ReadFile("MERVO_override/Config/MethodMap.ini").find("COUNT = 32\r\n"), std::string::npos);
}

TEST_F(ErpSideFilesTest, MarketFileBytesAndSums) {
  MarketSettings settings;
  settings.price[0] = {1, 0, 1, 1, 0};
  settings.price[1] = {1, 1, 0, 0, 0};
  ASSERT_TRUE(SaveMarketSettings(settings));
  EXPECT_EQ(ReadFile("MERVO_override/Config/market.ini"),
            "[EBay]\r\n"
            "PRICE_SYS      = 1 \r\n"
            "PRICE_MB       = 0 \r\n"
            "PRICE_CPU      = 1 \r\n"
            "PRICE_MEM      = 1 \r\n"
            "PRICE_HDD      = 0 \r\n"
            "\r\n"
            "[NewEgg]\r\n"
            "PRICE_SYS      = 1 \r\n"
            "PRICE_MB       = 1 \r\n"
            "PRICE_CPU      = 0 \r\n"
            "PRICE_MEM      = 0 \r\n"
            "PRICE_HDD      = 0 \r\n"
            "\r\n");
  LoadMarketSettings();
  const MarketSettings loaded = GetMarketSettings();
  EXPECT_EQ(loaded.price, settings.price);
  // store_sum adds each store's flags (1+0+1+1+0 = 3 and 1+1 = 2), and item_sum adds each item
  // across stores ({1,0,1,1,0} + {1,1,0,0,0} = {2,1,1,1,0}).
  EXPECT_EQ(loaded.store_sum, (std::array<int, kMarketStoreCount>{3, 2}));
  EXPECT_EQ(loaded.item_sum, (std::array<int, kMarketItemCount>{2, 1, 1, 1, 0}));
}

}  // namespace
