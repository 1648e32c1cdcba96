/*
 * Tests market pricing: pricing files under the override folder's Pricing/<kind>/<model>.txt are
 * read into a report record by type code, and are used only while their stamp is within a week of
 * a fixed clock. They also cover building the request list and its log lines, checking query-file
 * keys, and running a query through ProcessPricingQuery or the deferred queue, both offline and
 * with every store switched off. The fixture fixes the clock, points the override folder into a
 * temporary folder, and clears the model details and Internet state. Teardown switches both stores
 * off, replaces the deferred work and restores the clock, so nothing carries into the next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/deferred_queue.h"
#include "erp/market_settings.h"
#include "foundation/internet.h"
#include "foundation/parts.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "pricing/market_peer.h"
#include "pricing/market_pricing.h"
#include "pricing/pricing_file.h"
#include "pricing/register_pricing.h"
#include "reports/report_records.h"
#include "support/temp_folder.h"

namespace {

// kWeek is 7 × 86400 seconds. A stamp exactly kWeek before kNow is already stale, while one 6 days
// 23 hours before is still fresh.
constexpr int64_t kNow = 1700000000;
constexpr int64_t kWeek = 604800;

// The count is the same 4 for every file; only the four prices and the stamp vary between tests.
PriceStatistics Prices(double high, double low, double average, double auction, int64_t stamp) {
  PriceStatistics stats;
  stats.high = high;
  stats.low = low;
  stats.average = average;
  stats.auction = auction;
  stats.count = 4;
  stats.timestamp = stamp;
  return stats;
}

Component Part(uint8_t type, const std::string& model) {
  Component c;
  c.type = type;
  c.model = model;
  return c;
}

class MarketPricingTest : public TempFolderTest {
 protected:
  // The clock is fixed before anything reads a stamp, so freshness depends only on kNow and the
  // stamps each test writes.
  void SetUp() override {
    TempFolderTest::SetUp();
    State().override_folder = folder_ + "/MERVO_override/";
    SetDateClock([] { return static_cast<std::time_t>(kNow); });
    ClearModelDetails();
    ResetInternetAccess();
  }
  void TearDown() override {
    // This rewrites market.ini with both stores off and reloads it, undoing any SwitchStores(true)
    // from the test.
    SwitchStores(false);
    GetDeferredWork() = DeferredWork();
    SetDateClock(nullptr);
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }

  // Systems priced on both stores, or on none.
  void SwitchStores(bool on) {
    // Only PRICE_SYS is switched; the motherboard, CPU, memory and drive prices stay 0 for both
    // stores.
    WriteFile("MERVO_override/Config/market.ini", MarketIniSystems(on, on));
    LoadMarketSettings();
  }
  // The deferred queue's work for a MARKET_QUERY entry as the client link queues it: the key
  // cut to the source's 127 characters, whole in the data.
  int RunQueued(const std::string& key) {
    Parts parts;
    // The handler called below is taken from GetDeferredWork only after RegisterPricing has run.
    RegisterPricing(parts);
    DeferredEntry entry;
    entry.kind = kDeferredMarketQuery;
    entry.source = key.substr(0, 127);
    entry.data = key;
    return GetDeferredWork().market_query(entry);
  }

  void WritePricing(const std::string& folder, const std::string& name, const PriceStatistics& stats,
                    const ModelDetails* details = nullptr) {
    // The file goes under Pricing/<folder>/<name>.txt, with the optional details written into the
    // same file.
    WriteFile("MERVO_override/Pricing/" + folder + "/" + name + ".txt", FormatPricingFile(stats, details));
  }
  std::string Log() { return ReadFile("HBserver.log"); }
};

// Type codes pick the folder: 177 System, 164 CPU, 1244 Motherboard, 170083 Memory, 51268 Drive.
// System and motherboard pricing fill the record's own fields. CPU, memory and drive pricing fill
// every component whose type and model both match.
TEST_F(MarketPricingTest, FreshPricingGoesIntoTheRecordByType) {
  WritePricing("System", "EliteBook 840 G5", Prices(400, 300, 350, 320, kNow - 100));
  WritePricing("CPU", "i5-8250U", Prices(90, 60, 75, 70, kNow - 6 * 86400 - 23 * 3600));
  WritePricing("Motherboard", "6050A2930001", Prices(50, 30, 40, 35, kNow));
  WritePricing("Memory", "M471A1K43CB1-CTD", Prices(20, 10, 15, 12, kNow));
  WritePricing("Drive", "ST1000LM035", Prices(30, 20, 25, 22, kNow));
  report_system_struct sys;
  sys.components = {Part(1, "i5-8250U"), Part(1, "i7-8650U"), Part(2, "M471A1K43CB1-CTD"), Part(2, "M471A1K43CB1-CTD"),
                    Part(2, "other"), Part(4, "i5-8250U")};

  struct Case {
    int type;
    const char* model;
    const char* log;
  };
  const std::vector<Case> cases = {
      {177, "EliteBook 840 G5", "Market_Assign_Asset_Price: System\n"},
      {164, "i5-8250U", "Market_Assign_Asset_Price: CPU\n"},
      {1244, "6050A2930001", "Market_Assign_Asset_Price: Motherboard\n"},
      {170083, "M471A1K43CB1-CTD", "Market_Assign_Asset_Price: Memory\n"},
      {51268, "ST1000LM035", "Market_Assign_Asset_Price: Drive/Phone/etc\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Market_Assign_Asset_Price(c.type, c.model, &sys), 1) << c.model;
    EXPECT_NE(Log().find(c.log), std::string::npos) << c.log;
  }
  EXPECT_EQ(sys.price_high, 400);
  EXPECT_EQ(sys.price_low, 300);
  EXPECT_EQ(sys.price_average, 350);
  EXPECT_EQ(sys.price_auction, 320);
  EXPECT_EQ(sys.mb_price_high, 50);
  EXPECT_EQ(sys.mb_price_low, 30);
  EXPECT_EQ(sys.mb_price_average, 40);
  EXPECT_EQ(sys.mb_price_auction, 35);
  // Component 0 is a type 1 i5-8250U and gets 75. Components 2 and 3 are both type 2
  // M471A1K43CB1-CTD and get 15 each. The i7, the "other" memory and the type 4 i5-8250U stay 0,
  // and no component matches the drive.
  const std::vector<double> averages = {75, 0, 15, 15, 0, 0};
  for (size_t i = 0; i < averages.size(); ++i) EXPECT_EQ(sys.components[i].price_average, averages[i]) << i;
  EXPECT_EQ(sys.components[0].price_high, 90);
  EXPECT_EQ(sys.components[0].price_auction, 70);
  EXPECT_EQ(sys.components[2].price_low, 10);
}

// Pricing is refused when it is exactly a week old or stamped in the future, when the file is
// missing, when the type is not priced even though the file exists, and when the model names a
// path. None of these logs an assignment or touches the record.
TEST_F(MarketPricingTest, StaleMissingOrUnpricedGivesNothing) {
  WritePricing("System", "Old", Prices(400, 300, 350, 0, kNow - kWeek));
  WritePricing("System", "999", Prices(400, 300, 350, 0, kNow));
  WritePricing("System", "Ahead", Prices(400, 300, 350, 0, kNow + 3600));
  report_system_struct sys;
  EXPECT_EQ(Market_Assign_Asset_Price(177, "Old", &sys), 0);
  EXPECT_EQ(Market_Assign_Asset_Price(177, "Ahead", &sys), 0);
  EXPECT_EQ(Market_Assign_Asset_Price(177, "Missing", &sys), 0);
  EXPECT_EQ(Market_Assign_Asset_Price(999, "999", &sys), 0);
  EXPECT_EQ(Market_Assign_Asset_Price(177, "../System/Old", &sys), 0);
  EXPECT_EQ(sys.price_average, 0);
  EXPECT_EQ(Log().find("Market_Assign_Asset_Price:"), std::string::npos);
}

// Details are taken from the file even when its pricing is stale. A later read with other details
// keeps the first entry, so the weight stays "1.5 kg".
TEST_F(MarketPricingTest, AFilesDetailsJoinTheListOnce) {
  ModelDetails details;
  details.weight = "1.5 kg";
  WritePricing("System", "Slate Book 1", Prices(400, 300, 350, 0, kNow - kWeek), &details);
  EXPECT_EQ(Market_Assign_Asset_Price(177, "Slate Book 1", nullptr), 0);
  ModelDetails found;
  ASSERT_TRUE(FindModelDetails("Slate Book 1", found));
  EXPECT_EQ(found.weight, "1.5 kg");
  details.weight = "2 kg";
  WritePricing("System", "Slate Book 1", Prices(400, 300, 350, 0, kNow), &details);
  EXPECT_EQ(Market_Assign_Asset_Price(177, "Slate Book 1", nullptr), 1);
  ASSERT_TRUE(FindModelDetails("Slate Book 1", found));
  EXPECT_EQ(found.weight, "1.5 kg");
}

// Fresh pricing fills the record and adds no request. A stale model gets a request whose query is
// the model plus the maker, and the same model is not added again with another maker. A CPU's
// query is its model alone.
TEST_F(MarketPricingTest, RequestsSkipListedModelsAndFreshPricing) {
  WritePricing("System", "Fresh Book", Prices(400, 300, 350, 0, kNow));
  WritePricing("System", "Stale Book", Prices(400, 300, 350, 0, kNow - kWeek));
  report_system_struct sys;
  PriceRequestList requests;
  Market_Add_Asset_Price_Request(requests, "Fresh Book", "HP", "Chromebook", 177, &sys);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(sys.price_average, 350);
  Market_Add_Asset_Price_Request(requests, "Stale Book", "HP", "", 177, &sys);
  Market_Add_Asset_Price_Request(requests, "Stale Book", "Other", "", 177, &sys);
  Market_Add_Asset_Price_Request(requests, "i5-8250U", "", "", 164, &sys);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].model, "Stale Book");
  EXPECT_EQ(requests[0].query, "Stale Book HP");
  EXPECT_EQ(requests[0].type, 177);
  EXPECT_EQ(requests[1].query, "i5-8250U");
  const std::string log = Log();
  EXPECT_NE(log.find("Market_Add_Asset_Price_Request - asset not in list, checking file...\n"
                     "Checking Price Request for... Model : Stale Book    |   Type: 177\n"
                     "Market_Add_Asset_Price_Request - pricing not in file, adding request\n"
                     "Adding Price Request for... Model : Stale Book    |   Type: 177\nRequest -> Stale Book HP"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Checking Price Request for... Model : Fresh Book    |   Type: 177\n"
                     "Market_Assign_Asset_Price: System\n"),
            std::string::npos)
      << log;
}

// A key with a slash or backslash, a tab, *, :, ? or |, or a key that is empty, "." or "..", is
// refused with -1 and a log line, and no file is touched. Keys with dots inside, &, ;,
// parentheses, or 200 characters are run, and their query files are deleted.
TEST_F(MarketPricingTest, KeysFollowTheClientLinksRule) {
  const std::string empty_query = "[ASSET_PRICING]\r\nREQUESTS = 0\r\n";
  // Files a refused key would name, each left alone.
  WriteFile("MERVO_override/x_query.txt", empty_query);
  WriteFile("MERVO_override/Pricing/a/b_query.txt", empty_query);
  WriteFile("MERVO_override/Pricing/._query.txt", empty_query);
  for (const std::string key : {"../x", "..\\x", "a/b", "a\\b", "", ".", "..", "a\tb", "a*", "a:b", "a?b", "a|b"}) {
    EXPECT_EQ(ProcessPricingQuery(key), -1) << key;
    EXPECT_NE(Log().find("ProcessPricingQuery - refused query name " + key + "\n"), std::string::npos) << key;
  }
  EXPECT_TRUE(fs::Exists("MERVO_override/x_query.txt"));
  EXPECT_TRUE(fs::Exists("MERVO_override/Pricing/a/b_query.txt"));
  EXPECT_TRUE(fs::Exists("MERVO_override/Pricing/._query.txt"));
  // Every key the client link queues is one clean name part, and each is run.
  const std::vector<std::string> accepted = {"a..b", "A&B", "a;b", "Bench 4.A", "x(1)", std::string(200, 'k')};
  for (const std::string& key : accepted) {
    WriteFile("MERVO_override/Pricing/" + key + "_query.txt", empty_query);
    EXPECT_EQ(ProcessPricingQuery(key), 0) << key;
    EXPECT_FALSE(fs::Exists("MERVO_override/Pricing/" + key + "_query.txt")) << key;
  }
}

// The entry's source keeps only 127 characters, so the file is found through the full key held in
// the data. Once the first run deletes the file, a second run gives a general error.
TEST_F(MarketPricingTest, AQueuedKeyIsTakenWholeFromTheEntrysData) {
  // 200 characters: more than the entry's source holds.
  const std::string key = "Bench " + std::string(194, 'k');
  WriteFile("MERVO_override/Pricing/" + key + "_query.txt", "[ASSET_PRICING]\r\nREQUESTS = 0\r\n");
  EXPECT_EQ(RunQueued(key), kDeferredSuccess);
  EXPECT_FALSE(fs::Exists("MERVO_override/Pricing/" + key + "_query.txt"));
  EXPECT_EQ(RunQueued(key), kDeferredGeneralError);  // gone now
}

// Both stores are on and the Internet state was reset in SetUp, so no connection test has passed.
// The query asking eBay is kept byte for byte, the deferred work reports a connection error so it
// is retried, and no eBay query is logged.
TEST_F(MarketPricingTest, WithoutAPassedConnectionTestTheQueryIsKeptAndRetried) {
  SwitchStores(true);
  const std::string query =
      "[ASSET_PRICING]\r\nREQUESTS = 1\r\n\r\n[REQUEST_0]\r\nMODEL = \"EliteBook 840 G5\"\r\nTYPE = 177\r\n"
      "EBAY = 1\r\nEBAY_QUERY = \"HP EliteBook 840 G5\"\r\nNEWEGG = 0\r\n";
  WriteFile("MERVO_override/Pricing/Bench 5_query.txt", query);
  EXPECT_EQ(ProcessPricingQuery("Bench 5"), kPricingQueryOffline);
  EXPECT_EQ(RunQueued("Bench 5"), kDeferredConnectionError);
  EXPECT_EQ(ReadFile("MERVO_override/Pricing/Bench 5_query.txt"), query);
  EXPECT_NE(Log().find("ProcessPricingQuery(Bench 5) - no Internet connection, query kept\n"), std::string::npos);
  EXPECT_EQ(Log().find("eBayQuery"), std::string::npos);

  // A query that asks no store that is on needs no connection: run and deleted.
  WriteFile("MERVO_override/Pricing/Bench 6_query.txt",
            "[ASSET_PRICING]\r\nREQUESTS = 2\r\n\r\n[REQUEST_0]\r\nMODEL = \"Gadget\"\r\nTYPE = 999\r\nEBAY = 1\r\n"
            "EBAY_QUERY = \"Gadget\"\r\n\r\n[REQUEST_1]\r\nMODEL = \"Book\"\r\nTYPE = 177\r\nEBAY = 0\r\n"
            "NEWEGG = 0\r\n");
  // An unpriced type and a request that asks no store need no connection, so this query runs and
  // its file is deleted.
  EXPECT_EQ(RunQueued("Bench 6"), kDeferredSuccess);
  EXPECT_FALSE(fs::Exists("MERVO_override/Pricing/Bench 6_query.txt"));
}

// A missing file, an empty file and an unset override folder each give -1.
TEST_F(MarketPricingTest, MissingOrEmptyQueryFilesGiveMinusOne) {
  EXPECT_EQ(ProcessPricingQuery("SN-1"), -1);
  WriteFile("MERVO_override/Pricing/SN-2_query.txt", "");
  EXPECT_EQ(ProcessPricingQuery("SN-2"), -1);
  State().override_folder.clear();
  EXPECT_EQ(ProcessPricingQuery("SN-1"), -1);
}

TEST_F(MarketPricingTest, AQueryWithoutStoresWritesNothingAndIsDeleted) {
  // The stores are switched off and type 999 is never priced: nothing is fetched or written.
  WriteFile("MERVO_override/Pricing/Bench 4.A_query.txt",
            "[ASSET_PRICING]\r\nREQUESTS = 3\r\n\r\n"
            "[REQUEST_0]\r\nMODEL = \"EliteBook 840 G5\"\r\nTYPE = 177\r\n"
            "EBAY = 1\r\nEBAY_QUERY = \"HP EliteBook 840 G5\"\r\n"
            "NEWEGG = 1\r\nNEWEGG_QUERY = \"HP EliteBook 840 G5\"\r\n\r\n"
            "[REQUEST_1]\r\nMODEL = \"Gadget\"\r\nTYPE = 999\r\nEBAY = 1\r\nEBAY_QUERY = \"Gadget\"\r\n");
  // The query still counts as done: it returns 0, the file is deleted, no pricing folder is
  // created, and the unpriced type is named in the log.
  EXPECT_EQ(ProcessPricingQuery("Bench 4.A"), 0);
  EXPECT_FALSE(fs::Exists("MERVO_override/Pricing/Bench 4.A_query.txt"));
  EXPECT_EQ(fs::ListSorted("MERVO_override/Pricing"), std::vector<std::string>{});
  EXPECT_NE(Log().find("ProcessPricingQuery - type 999 of Gadget is not priced\n"), std::string::npos);
}

// Fresh pricing for the Chromebook is used directly and logs no request.
TEST_F(MarketPricingTest, AChromebookIsPricedAsALaptopUnderItsOwnKeywords) {
  WritePricing("System", "Chromebook 14 G5", Prices(200, 100, 150, 90, kNow));
  report_system_struct fresh;
  fresh.product_name = "Chromebook 14 G5";
  fresh.manufacturer = "HP";
  Market_Get_Price_Request_Values(fresh);
  EXPECT_EQ(fresh.price_average, 150);
  EXPECT_EQ(fresh.price_auction, 90);
  EXPECT_EQ(Log().find("Market_Get_Price_Request_Values---"), std::string::npos);

  // Without fresh pricing (and with the stores off here) the request is logged and nothing is
  // written; the maker and the kind complete the keywords only where the model lacks them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hp Chromebook x360 14", "hp Chromebook x360 14"},
      {"11 G8 EE", "11 G8 EE HP Chromebook"},
      {"CHROMEBOOK 11A", "CHROMEBOOK 11A HP"},
  };
  // The maker and "Chromebook" are each matched in any letter case. Only the parts the model lacks
  // are appended, maker first, so "11 G8 EE" becomes "11 G8 EE HP Chromebook".
  for (const auto& [model, query] : cases) {
    report_system_struct sys;
    sys.product_name = model;
    sys.manufacturer = "HP";
    sys.price_average = 5;
    Market_Get_Price_Request_Values(sys);
    // The 5 set beforehand is cleared to 0 when no fresh pricing exists.
    EXPECT_EQ(sys.price_average, 0) << model;
    EXPECT_NE(Log().find("Request -> " + query + "\n\n--------------------Market_Get_Price_Request_Values---"),
              std::string::npos)
        << Log();
  }
  // Each column is padded to 11 characters, with the query in the last column and every figure 0
  // because nothing was fetched.
  const std::string table =
      "HIGH       LOW        AVERAGE    AUCTION    COUNT      DESCRIPTION\n"
      "$0.00      $0.00      $0.00      $0.00      0          11 G8 EE HP Chromebook\n";
  EXPECT_NE(Log().find(table), std::string::npos) << Log();
  // Only the file written at the start exists; the requests made here write no pricing.
  EXPECT_EQ(fs::ListSorted("MERVO_override/Pricing/System"), std::vector<std::string>{"Chromebook 14 G5.txt"});
}

}  // namespace
