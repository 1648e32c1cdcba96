/*
 * Tests the pricing file that holds one model's statistics and details. FormatPricingFile writes
 * fixed-width CRLF lines (a [PRICING] section and, when details are given, a [SPECS] section), and
 * ParsePricingFile reads them back. PricingModelName and PricingFilePath place the file at
 * Pricing\<type folder>\<name>.txt under the override folder, and PricingIsFresh judges a stamp's
 * age. WritePricingFile stamps the statistics from the date clock and adds details stored by
 * AddModelDetails; ReadPricingFile finds the file by the same path rules.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "pricing/pricing_file.h"
#include "support/temp_folder.h"

namespace {

// A laptop's pricing as the clients read it: every line 60 columns wide between blanks, an
// empty line before each section.
const char kPricingLines[] =
    "                                                              \r\n"
    " [PRICING]                                                    \r\n"
    " PRICE_HIGH      = 140.00                                     \r\n"
    " PRICE_LOW       = 90.00                                      \r\n"
    " PRICE_AVG       = 110.00                                     \r\n"
    " PRICE_AUCTION   = 0.00                                       \r\n"
    " PRICE_COUNT     = 3                                          \r\n"
    " PRICE_TIMESTAMP = 1700000000                                 \r\n";
// Detail values are written in double quotes, and the connectors field gets no line.
const char kDetailsLines[] =
    "                                                              \r\n"
    " [SPECS]                                                      \r\n"
    " MODEL_WEIGHT = \"3.2 lbs\"                                     \r\n"
    " MODEL_DIMENSIONS = \"12.00 x 8.00 x 0.70\"                     \r\n"
    " MODEL_DISP_TYPE = \"IPS\"                                      \r\n"
    " MODEL_BATTERY_LIFE = \"10 hours\"                              \r\n"
    " MODEL_RESOLUTION = \"1920 x 1080\"                             \r\n"
    " MODEL_SCREEN_SIZE = \"14 inch\"                                \r\n"
    " MODEL_WLAN = \"802.11ax\"                                      \r\n";

// The fixture's date clock returns this value, so written stamps match the golden text.
constexpr int64_t kStamp = 1700000000;

// The values of kPricingLines; auction stays at its default of 0.
PriceStatistics SampleStats() {
  PriceStatistics stats;
  stats.high = 140;
  stats.low = 90;
  stats.average = 110;
  stats.count = 3;
  stats.timestamp = kStamp;
  return stats;
}

ModelDetails SampleDetails() {
  ModelDetails details;
  details.weight = "3.2 lbs";
  details.dimensions = "12.00 x 8.00 x 0.70";
  details.display_type = "IPS";
  details.battery_life = "10 hours";
  details.resolution = "1920 x 1080";
  details.screen_size = "14 inch";
  details.wlan = "802.11ax";
  details.connectors = "USB-C";  // kept in memory, never written
  return details;
}

TEST(PricingFileFormat, GoldenBytes) {
  PriceStatistics stats = SampleStats();
  // With no details pointer, the [SPECS] section is left out.
  EXPECT_EQ(FormatPricingFile(stats, nullptr), kPricingLines);
  ModelDetails details = SampleDetails();
  EXPECT_EQ(FormatPricingFile(stats, &details), std::string(kPricingLines) + kDetailsLines);
}

TEST(PricingFileFormat, ReadsBackWhatItWrites) {
  const std::string whole = std::string(kPricingLines) + kDetailsLines;
  // Parsing accepts the CRLF line ends as written and plain LF alike.
  for (const std::string& text : {whole, fs::FromCrLf(whole)}) {
    std::optional<PricingRecord> record = ParsePricingFile(text);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->stats.high, 140);
    EXPECT_EQ(record->stats.low, 90);
    EXPECT_EQ(record->stats.average, 110);
    EXPECT_EQ(record->stats.auction, 0);
    EXPECT_EQ(record->stats.count, 3);
    EXPECT_EQ(record->stats.timestamp, kStamp);
    ASSERT_TRUE(record->details);
    EXPECT_EQ(record->details->weight, "3.2 lbs");
    EXPECT_EQ(record->details->dimensions, "12.00 x 8.00 x 0.70");
    EXPECT_EQ(record->details->display_type, "IPS");
    EXPECT_EQ(record->details->battery_life, "10 hours");
    EXPECT_EQ(record->details->resolution, "1920 x 1080");
    EXPECT_EQ(record->details->screen_size, "14 inch");
    EXPECT_EQ(record->details->wlan, "802.11ax");
  }
  std::optional<PricingRecord> bare = ParsePricingFile(kPricingLines);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->details);
  // A key line with no [PRICING] section yields no record.
  EXPECT_FALSE(ParsePricingFile("PRICE_HIGH = 1.00\r\n"));
}

TEST(PricingFileFormat, QuotesInDetailsCannotBreakTheFile) {
  ModelDetails details;
  details.screen_size = "14\" wide";
  std::optional<PricingRecord> record = ParsePricingFile(FormatPricingFile(SampleStats(), &details));
  ASSERT_TRUE(record && record->details);
  // A double quote inside a value would end it early, so it is written as an apostrophe. An unset
  // field is written empty and reads back as "".
  EXPECT_EQ(record->details->screen_size, "14' wide");
  EXPECT_EQ(record->details->wlan, "");
}

TEST(PricingModelName, SeparatorsAndWildcardsBecomeUnderscores) {
  const std::vector<std::pair<std::string, std::string>> mapped = {
      {"ProBook 640/650 G1", "ProBook 640_650 G1"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
      {"Latitude 5400 (i5-8365U)", "Latitude 5400 (i5-8365U)"},
      {"v1.2", "v1.2"},
  };
  for (const auto& [model, name] : mapped) EXPECT_EQ(PricingModelName(model), name) << model;
  // The empty name, or any "..", even inside a name as in "a..b", gives no name, so no path can
  // climb out of the type folder.
  for (const std::string model : {"", "..", "../x", "..\\x", "a..b", "x/../../etc"}) {
    EXPECT_FALSE(PricingModelName(model)) << model;
  }
}

TEST(PricingModelName, PathInTheTypeFolder) {
  // The parts are joined with backslashes right after the override folder, which keeps its own
  // trailing backslash: override + "Pricing\" + type folder + "\" + name + ".txt".
  EXPECT_EQ(PricingFilePath("/srv/MERVO_override\\", 177, "ProBook 640/650 G1"),
            "/srv/MERVO_override\\Pricing\\System\\ProBook 640_650 G1.txt");
  EXPECT_EQ(PricingFilePath("o\\", 164, "i5"), "o\\Pricing\\CPU\\i5.txt");
  // An unknown type, an empty override folder or a refused name gives no path.
  EXPECT_FALSE(PricingFilePath("o\\", 999, "i5"));
  EXPECT_FALSE(PricingFilePath("", 177, "i5"));
  EXPECT_FALSE(PricingFilePath("o\\", 177, "../i5"));
}

TEST(PricingFreshness, SevenDays) {
  const int64_t now = kStamp;
  const int64_t day = 86400;
  // The window is 7 x 86400 = 604800 seconds. A stamp 6 days 23 hours (601200 s) old or 604799 s
  // old is fresh; one exactly 604800 s old is not.
  EXPECT_TRUE(PricingIsFresh(now - 6 * day - 23 * 3600, now));
  EXPECT_TRUE(PricingIsFresh(now - 604799, now));
  EXPECT_FALSE(PricingIsFresh(now - 7 * day, now));
  EXPECT_FALSE(PricingIsFresh(0, now));
  // A stamp ahead of the clock is not fresh, however near.
  EXPECT_TRUE(PricingIsFresh(now, now));
  EXPECT_FALSE(PricingIsFresh(now + 1, now));
  EXPECT_FALSE(PricingIsFresh(now + 5 * day, now));
}

class PricingFileTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // PricingFilePath appends straight after this trailing backslash. The checks below still find
    // the files under MERVO_override/Pricing, reading them with forward slashes.
    State().override_folder = folder_ + "/MERVO_override\\";
    SetDateClock([] { return static_cast<std::time_t>(kStamp); });
    // Details are kept between tests, so they are cleared here. Otherwise a [SPECS] section could
    // appear in files that are expected without one.
    ClearModelDetails();
  }
  void TearDown() override {
    SetDateClock(nullptr);
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
};

TEST_F(PricingFileTest, WritesTheStampedFileInTheTypeFolder) {
  PriceStatistics stats = SampleStats();
  // The stamp passed in is replaced by the date clock's value, and the caller's statistics receive
  // the new stamp.
  stats.timestamp = 0;
  ASSERT_TRUE(WritePricingFile(177, "EliteBook 840/850 G5", stats));
  EXPECT_EQ(stats.timestamp, kStamp);
  EXPECT_EQ(ReadFile("MERVO_override/Pricing/System/EliteBook 840_850 G5.txt"), kPricingLines);
  std::optional<PricingRecord> record = ReadPricingFile(177, "EliteBook 840/850 G5");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->stats.high, 140);
  EXPECT_EQ(record->stats.timestamp, kStamp);
  // Type 164 looks in the CPU folder, where no such file exists.
  EXPECT_FALSE(ReadPricingFile(164, "EliteBook 840/850 G5"));
}

TEST_F(PricingFileTest, TheModelsDetailsAreWrittenWhenKnown) {
  AddModelDetails("Chromebook 14 G5", SampleDetails());
  ModelDetails other;
  other.weight = "9 lbs";
  AddModelDetails("Chromebook 14 G5", other);  // the first entry stays
  PriceStatistics stats = SampleStats();
  // 111422 shares the System folder with 177, and the details written are SampleDetails'.
  ASSERT_TRUE(WritePricingFile(111422, "Chromebook 14 G5", stats));
  EXPECT_EQ(ReadFile("MERVO_override/Pricing/System/Chromebook 14 G5.txt"), std::string(kPricingLines) + kDetailsLines);
}

TEST_F(PricingFileTest, NothingIsWrittenWithoutPricesOrFolder) {
  PriceStatistics no_high = SampleStats();
  no_high.high = 0;
  PriceStatistics no_average = SampleStats();
  no_average.average = 0;
  PriceStatistics stats = SampleStats();
  EXPECT_FALSE(WritePricingFile(177, "A", no_high));
  EXPECT_FALSE(WritePricingFile(177, "A", no_average));
  EXPECT_FALSE(WritePricingFile(999, "A", stats));
  EXPECT_FALSE(WritePricingFile(177, "../A", stats));
  // A missing price, an unknown type or a refused name does not even create the folder.
  EXPECT_FALSE(fs::Exists("MERVO_override"));
  // A file where an unpriced type would have it is never looked up.
  WriteFile("MERVO_override/Pricing/A.txt", kPricingLines);
  // For type 999, neither Pricing/A.txt nor a folder named after the number is consulted.
  WriteFile("MERVO_override/Pricing/999/A.txt", kPricingLines);
  EXPECT_FALSE(ReadPricingFile(999, "A"));
  State().override_folder.clear();
  EXPECT_FALSE(WritePricingFile(177, "A", stats));
  EXPECT_FALSE(ReadPricingFile(177, "A"));
}

TEST_F(PricingFileTest, AFailedWriteLeavesTheOldFile) {
  const std::string old_bytes = "old pricing";
  WriteFile("MERVO_override/Pricing/CPU/i5-8250U.txt", old_bytes);
  // A full disk as this process sees it: the new file cannot be written whole.
  struct rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  // 64 bytes is less than the 512-byte file (8 lines of 64 bytes); the 11-byte old file was
  // written before the limit was set.
  small.rlim_cur = 64;
  // With SIGXFSZ ignored, writing past the limit fails with an error instead of ending the
  // process.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  PriceStatistics stats = SampleStats();
  const bool written = WritePricingFile(164, "i5-8250U", stats);
  ::setrlimit(RLIMIT_FSIZE, &before);
  // The limit and the handler are restored before the checks, so later tests write without the
  // limit.
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile("MERVO_override/Pricing/CPU/i5-8250U.txt"), old_bytes);
  // Only the old file is listed, so the failed write left no partial or extra file behind.
  EXPECT_EQ(fs::ListSorted("MERVO_override/Pricing/CPU"), (std::vector<std::string>{"i5-8250U.txt"}));
}

}  // namespace
