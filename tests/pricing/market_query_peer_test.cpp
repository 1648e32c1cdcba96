// The eBay and NewEgg queries through the real Internet access against the stand-in
// marketplaces on loopback (tests/pricing/market_peer.py), which record every request line:
// the addresses sent, the items taken, the pages fetched, the product product details, and
// what a failed or missing connection leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/hosts.h"
#include "foundation/internet.h"
#include "foundation/internet_settings.h"
#include "platform/clock.h"
#include "platform/state.h"
#include "pricing/market_peer.h"
#include "pricing/market_queries.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

// Fixed head of the eBay request line, up to the keywords value. The tests append the
// percent-encoded keywords, the entries per page passed to the query, and then kFindingEnd, and
// compare the whole line with what MarketPeer logged.
constexpr const char* kFinding =
    "/services/search/FindingService/v1?SECURITY-APPNAME=Bench-App-PRD-7&OPERATION-NAME=findItemsByKeywords"
    "&SERVICE-VERSION=1.0.0&RESPONSE-DATA-FORMAT=JSON&REST-PAYLOAD&keywords=";
constexpr const char* kFindingEnd = "&GLOBAL-ID=EBAY-US&siteid=0&fieldgroups=COMPACT";

// Every test gets a temp folder, a MarketPeer that logs each request line to requests.log, and a
// hosts.ini that points both stores at that peer. TearDown empties hosts.ini again so no later
// test reaches it.
class MarketQueryPeerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetSleepScale(0.01);
    // Internet state and stored model details outlive a test, so both are reset here. An earlier
    // connection test or product page would change which requests a query sends, and the NewEgg
    // tests count those requests.
    ResetInternetAccess();
    ClearModelDetails();
    ASSERT_TRUE(market_.Start(folder_ + "/requests.log"));
    Hosts("");
  }
  void TearDown() override {
    market_.Stop();
    ResetInternetAccess();
    WriteFile("config/hosts.ini", "");
    LoadHosts();
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }
  // Both stores at `market` (the stand-in when empty), the connection test at `download`
  // (the stand-in when empty).
  void Hosts(const std::string& market, const std::string& appid = MarketPeer::kAppId,
             const std::string& download = "") {
    // Hosts and internet settings are reloaded at once, so the next connection test or query uses
    // the new addresses and application identifier.
    WriteFile("config/hosts.ini", market_.HostsIni(market, appid, download));
    LoadHosts();
    LoadInternetSettings();
  }
  // Forced connection test that must return 1. The queries fetch nothing until such a test has
  // passed, as the tests below show.
  void Connect() { ASSERT_EQ(TestForInternetConnection(true), 1); }
  std::vector<std::string> Requests() const { return market_.Requests(); }
  std::string Log() { return ReadFile("HBserver.log"); }

  MarketPeer market_;
};

TEST_F(MarketQueryPeerTest, EbayTakesTheItemsOfTheTypeAuctionsApart) {
  Connect();
  PriceStatistics stats;
  EXPECT_EQ(QueryEbayForPricing("Latitude E7450", 50, 177, stats), 3);
  // 100, 140 and 90 are accepted; 250 lies above 1.4 x 140 and 50 below 0.6 x 90; the items
  // of category 111422 are left out, whatever their listing.
  EXPECT_EQ(stats.high, 140);
  EXPECT_EQ(stats.low, 90);
  EXPECT_EQ(stats.count, 3);
  // The query leaves running totals, not averages: average holds 100 + 140 + 90 = 330, and auction
  // holds the sum of two auction prices, 100. FinishAverages divides them later, which gives the
  // 110.00 and 50.00 in pricing_link_peer_test's file.
  EXPECT_DOUBLE_EQ(stats.average, 330);
  EXPECT_EQ(stats.auction_count, 2);
  EXPECT_DOUBLE_EQ(stats.auction, 100);
  EXPECT_EQ(Requests(), std::vector<std::string>{"GET " + std::string(kFinding) +
                                                 "Latitude%20E7450&paginationInput.entriesPerPage=50" + kFindingEnd});
  const std::string log = Log();
  EXPECT_NE(log.find("\n - QueryEbayForPricing(Latitude E7450) ...ExecutePricingQuery Returned TRUE!\n"
                     " - ExecutePricingQuery Succeeded! 3 results returned\n"),
            std::string::npos)
      << log;
}

TEST_F(MarketQueryPeerTest, EbayKeywordsAreEncodedAndAnswersWithoutSuccessLeaveTheStatistics) {
  Connect();
  PriceStatistics stats;
  stats.high = 10;
  stats.count = 1;
  // Keywords are percent-encoded (space as %20, & as %26, + as %2B, % as %25), so none of them can
  // end or change the query. No price is accepted, so 0 comes back.
  EXPECT_EQ(QueryEbayForPricing("AT&T Flip+Case 100%", 250, 9355, stats), 0);
  // Failure gets an answer (the log shows ExecutePricingQuery returned TRUE) yet yields -1, and
  // Broken cannot connect. Neither changes the preset high of 10 or count of 1.
  EXPECT_EQ(QueryEbayForPricing("Latitude Failure", 50, 177, stats), -1);
  EXPECT_EQ(QueryEbayForPricing("Latitude Broken", 50, 177, stats), -1);
  EXPECT_EQ(stats.high, 10);
  EXPECT_EQ(stats.count, 1);
  EXPECT_EQ(stats.auction_count, 0);
  const std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], "GET " + std::string(kFinding) + "AT%26T%20Flip%2BCase%20100%25&paginationInput.entriesPerPage=250" +
                             kFindingEnd);
  EXPECT_NE(requests[1].find("keywords=Latitude%20Failure&"), std::string::npos);
  EXPECT_NE(requests[2].find("keywords=Latitude%20Broken&"), std::string::npos);
  const std::string log = Log();
  EXPECT_NE(log.find("(Latitude Failure) ...ExecutePricingQuery Returned TRUE!\n"), std::string::npos) << log;
  EXPECT_NE(log.find("eBayQuery InternetHandle : Failed to connect\nExecutePricingQuery Failed!\n"), std::string::npos)
      << log;
}

TEST_F(MarketQueryPeerTest, NothingIsFetchedWithoutTheConnectionTestOrAnApplication) {
  PriceStatistics stats;
  // Each call in this test returns -1 and no request reaches the peer. First no connection test
  // has run, then type 999 is asked, then eBay's application identifier is empty.
  EXPECT_EQ(QueryEbayForPricing("Latitude E7450", 50, 177, stats), -1);
  EXPECT_EQ(QueryNewEggForPricing("ThinkPad T480", "ThinkPad T480", "", 177, stats), -1);
  EXPECT_NE(Log().find("eBayQuery: no Internet connection, nothing fetched\n"), std::string::npos);
  Connect();
  // A type that is never priced, and eBay without its application identifier.
  EXPECT_EQ(QueryEbayForPricing("Latitude E7450", 50, 999, stats), -1);
  EXPECT_EQ(QueryNewEggForPricing("ThinkPad T480", "ThinkPad T480", "", 999, stats), -1);
  Hosts("", "");
  EXPECT_EQ(QueryEbayForPricing("Latitude E7450", 50, 177, stats), -1);
  EXPECT_NE(Log().find("QueryEbayForPricing: no EBAY host or [MARKET] EBAY_APPID"), std::string::npos);
  EXPECT_EQ(stats.count, 0);
  EXPECT_EQ(stats.high, 0);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MarketQueryPeerTest, NothingIsFetchedAfterAFailedForcedConnectionTest) {
  // The download server does not answer; forced, the test still leaves the session open.
  Hosts("", MarketPeer::kAppId, "127.0.0.1:" + std::to_string(TestPorts(1)));
  // Forced, the test returns 1 and connects although the download fails. InternetTestPassed stays
  // false, and that alone keeps the queries below from fetching.
  ASSERT_EQ(TestForInternetConnection(true), 1);
  ASSERT_TRUE(InternetConnected());
  EXPECT_FALSE(InternetTestPassed());
  PriceStatistics stats;
  EXPECT_EQ(QueryEbayForPricing("Latitude E7450", 50, 177, stats), -1);
  EXPECT_EQ(QueryNewEggForPricing("ThinkPad T480", "ThinkPad T480", "", 177, stats), -1);
  EXPECT_EQ(stats.count, 0);
  EXPECT_NE(Log().find("eBayQuery: no Internet connection, nothing fetched\n"), std::string::npos);
  EXPECT_EQ(ReadFile("requests.log"), "");
  // A test that fetches its file lets the stores be asked again.
  Hosts("");
  Connect();
  EXPECT_TRUE(InternetTestPassed());
  EXPECT_EQ(QueryEbayForPricing("Latitude E7450", 50, 177, stats), 3);
}

TEST_F(MarketQueryPeerTest, ARefusedConnectionLeavesTheStatistics) {
  Connect();
  // Both stores now point at the TestPorts(1) port, where the connection is expected to be
  // refused. Both queries return -1 and leave the statistics at zero.
  Hosts("127.0.0.1:" + std::to_string(TestPorts(1)));
  PriceStatistics stats;
  EXPECT_EQ(QueryEbayForPricing("Latitude E7450", 50, 177, stats), -1);
  EXPECT_EQ(QueryNewEggForPricing("ThinkPad T480", "ThinkPad T480", "&NValue=100006740", 177, stats), -1);
  EXPECT_EQ(stats.count, 0);
  EXPECT_EQ(stats.high, 0);
  EXPECT_EQ(stats.auction_count, 0);
  const std::string log = Log();
  EXPECT_NE(log.find("eBayQuery InternetHandle : Failed to connect\nExecutePricingQuery Failed!\n"), std::string::npos)
      << log;
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MarketQueryPeerTest, NewEggFetchesPagesTwoAndThreeOfTwelveAndTheFirstProductOnce) {
  Connect();
  PriceStatistics stats;
  const std::string filter = "&NValue=100006740";
  // Request order: the first list page, then the first product's page for the model details, then
  // pages 2 and 3. The accepted total is 499.50 + 520 + 480 + 510 + 490 = 2499.5.
  EXPECT_EQ(QueryNewEggForPricing("ThinkPad T480", "ThinkPad T480", filter, 177, stats), 5);
  // 499.50, 520, 480, 510 and 490; 1,250 lies above 1.4 x 520; page 4's 505 is never seen.
  EXPECT_EQ(stats.high, 520);
  EXPECT_EQ(stats.low, 480);
  EXPECT_EQ(stats.count, 5);
  EXPECT_DOUBLE_EQ(stats.average, 2499.5);
  const std::string list = "GET /p/pl?keyword=ThinkPad%20T480&NValue=100006740";
  EXPECT_EQ(Requests(), (std::vector<std::string>{list, "GET /p/N82E16834-T480?Item=1&Tpk=t480", list + "&Page=2",
                                                  list + "&Page=3"}));
  ModelDetails details;
  ASSERT_TRUE(FindModelDetails("ThinkPad T480", details));
  EXPECT_EQ(details.screen_size, "14 inch");
  EXPECT_EQ(details.display_type, "IPS");
  EXPECT_EQ(details.resolution, "1920 x 1080");
  EXPECT_EQ(details.wlan, "Intel Dual Band Wireless-AC 8265");
  EXPECT_EQ(details.battery_life, "Up to 10 hours");
  EXPECT_EQ(details.weight, "3.47 lbs");
  EXPECT_EQ(details.dimensions, "13.30 x 0.78 x 9.10");

  // A model with product details already does not fetch its product page again.
  PriceStatistics again;
  // This query goes into fresh statistics. With details already stored for the model, only the
  // list page and pages 2 and 3 are fetched, so four requests become seven and the fifth is the
  // list page.
  EXPECT_EQ(QueryNewEggForPricing("ThinkPad T480", "ThinkPad T480", filter, 177, again), 5);
  EXPECT_EQ(Requests().size(), 7u);
  EXPECT_EQ(Requests()[4], list);
}

TEST_F(MarketQueryPeerTest, NewEggOfThreePagesFetchesOnlyTheFirst) {
  Connect();
  PriceStatistics stats;
  // Only the first of three list pages is read, plus its first product's page for details. Two
  // prices, 300 and 310, are accepted.
  EXPECT_EQ(QueryNewEggForPricing("Pixel 3a", "Pixel 3a", "&NValue=100161551", 9355, stats), 2);
  EXPECT_EQ(stats.high, 310);
  EXPECT_EQ(stats.low, 300);
  EXPECT_EQ(Requests(),
            (std::vector<std::string>{"GET /p/pl?keyword=Pixel%203a&NValue=100161551", "GET /p/pixel-3a"}));
  ModelDetails details;
  ASSERT_TRUE(FindModelDetails("Pixel 3a", details));
  EXPECT_EQ(details.weight, "0.33 lbs");
  EXPECT_EQ(details.dimensions, "2.76 x 6.00");
  EXPECT_EQ(details.screen_size, "5.6 inch");
  EXPECT_EQ(details.resolution, "2220 x 1080");
}

TEST_F(MarketQueryPeerTest, NewEggFindingNothingAsksAgainWithThePlainModel) {
  Connect();
  PriceStatistics stats;
  // The first argument is the model and the second the search text. "Galaxy S9 Phone" finds
  // nothing, so the list is asked again for the model alone, without the category filter, and two
  // prices totalling 410 are taken.
  EXPECT_EQ(QueryNewEggForPricing("Galaxy S9", "Galaxy S9 Phone", "&NValue=100161551", 9355, stats), 2);
  EXPECT_EQ(stats.count, 2);
  EXPECT_DOUBLE_EQ(stats.average, 410);
  // The first product lies on another host (localhost, which is this stand-in too): not fetched.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"GET /p/pl?keyword=Galaxy%20S9%20Phone&NValue=100161551",
                                                  "GET /p/pl?keyword=Galaxy%20S9"}));
  ModelDetails details;
  EXPECT_FALSE(FindModelDetails("Galaxy S9", details));
  EXPECT_NE(Log().find("QueryNewEggForPricing: the product link is not on the NEWEGG host, not fetched\n"),
            std::string::npos);
  // Nothing found either way.
  PriceStatistics none;
  // The search text equals the model, so after the empty answer no second list is asked: one
  // request more, three in all.
  EXPECT_EQ(QueryNewEggForPricing("Nokia 3310", "Nokia 3310", "", 9355, none), 0);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(Requests().size(), 3u);
}

TEST_F(MarketQueryPeerTest, AStoppingServerTakesNoMoreItemsOrPages) {
  Connect();
  State().stop = true;
  PriceStatistics stats;
  // With the stop flag set, each query still sends its first request (two in all) but takes
  // nothing from the answer, and returns 0 rather than -1.
  EXPECT_EQ(QueryEbayForPricing("Latitude E7450", 50, 177, stats), 0);
  EXPECT_EQ(QueryNewEggForPricing("ThinkPad T480 Stop", "ThinkPad T480", "", 177, stats), 0);
  State().stop = false;
  EXPECT_EQ(stats.count, 0);
  EXPECT_EQ(stats.auction_count, 0);
  EXPECT_EQ(Requests().size(), 2u);
}

}  // namespace
