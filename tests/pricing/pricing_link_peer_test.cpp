// Queued price queries of the real server: a client-link client (pricing_link_client.py) sends
// HB_GET_MARKET_PRICING for a query file in the override folder's "Pricing"; the server asks
// the stand-in marketplaces (market_peer.py), writes the models' pricing files and deletes
// the query file. A failed lookup writes nothing, and a key that names another folder is
// refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "pricing/market_peer.h"
#include "support/run_command.h"
#include "support/server_peer_test.h"
#include "support/wait_until.h"

namespace {

// Latitude E7450 on eBay: 100, 140 and 90 accepted (250 and 50 are not), auctions 55.50 and
// 44.50; the items of another category are left out. The time stamp is the write's.
const char kLatitudeHead[] =
    "                                                              \r\n"
    " [PRICING]                                                    \r\n"
    " PRICE_HIGH      = 140.00                                     \r\n"
    " PRICE_LOW       = 90.00                                      \r\n"
    " PRICE_AVG       = 110.00                                     \r\n"
    " PRICE_AUCTION   = 50.00                                      \r\n"
    " PRICE_COUNT     = 3                                          \r\n";
// ThinkPad T480 on NewEgg: pages 1 to 3 of 12, 499.50, 520, 480, 510 and 490 accepted; the
// first product's page gives the product details.
const char kThinkPadHead[] =
    "                                                              \r\n"
    " [PRICING]                                                    \r\n"
    " PRICE_HIGH      = 520.00                                     \r\n"
    " PRICE_LOW       = 480.00                                     \r\n"
    " PRICE_AVG       = 499.90                                     \r\n"
    " PRICE_AUCTION   = 0.00                                       \r\n"
    " PRICE_COUNT     = 5                                          \r\n";
// The [SPECS] section the server adds for ThinkPad T480 from its first product page. ExpectPricing
// compares it with every byte after the stamp line, and "" stands for no section, as for the
// eBay-only Latitude E7450.
const char kThinkPadDetails[] =
    "                                                              \r\n"
    " [SPECS]                                                      \r\n"
    " MODEL_WEIGHT = \"3.47 lbs\"                                    \r\n"
    " MODEL_DIMENSIONS = \"13.30 x 0.78 x 9.10\"                     \r\n"
    " MODEL_DISP_TYPE = \"IPS\"                                      \r\n"
    " MODEL_BATTERY_LIFE = \"Up to 10 hours\"                        \r\n"
    " MODEL_RESOLUTION = \"1920 x 1080\"                             \r\n"
    " MODEL_SCREEN_SIZE = \"14 inch\"                                \r\n"
    " MODEL_WLAN = \"Intel Dual Band Wireless-AC 8265\"              \r\n";

// Builds one [REQUEST_n] section of a query file. TYPE is always 177, so every model's file goes
// to Pricing/System. EBAY and NEWEGG are 0 or 1 and choose which stores are asked, each with its
// own search text, and a blank line ends the section.
std::string QueryRequest(int index, const std::string& model, int ebay, const std::string& ebay_query, int newegg,
                    const std::string& newegg_query) {
  return "[REQUEST_" + std::to_string(index) + "]\r\nMODEL = \"" + model + "\"\r\nTYPE = 177\r\nEBAY = " +
         std::to_string(ebay) + "\r\nEBAY_QUERY = \"" + ebay_query + "\"\r\nNEWEGG = " + std::to_string(newegg) +
         "\r\nNEWEGG_QUERY = \"" + newegg_query + "\"\r\n\r\n";
}

// Builds a query file: the [ASSET_PRICING] header with REQUESTS set to the number of sections,
// then the sections in the order given.
std::string QueryFile(const std::vector<std::string>& requests) {
  std::string text = "[ASSET_PRICING]\r\nREQUESTS = " + std::to_string(requests.size()) + "\r\n\r\n";
  for (const std::string& r : requests) text += r;
  return text;
}

// The market peer and the server's configuration are in place before each test, but the server
// starts only in Start. This lets each test lay down its query and pricing files first.
class PricingLinkPeerTest : public ServerPeerTest {
 protected:
  void SetUp() override {
    ServerPeerTest::SetUp();
    ASSERT_TRUE(market_.Start(folder_ + "/requests.log"));
    WriteFile("HBserver/config/hosts.ini", market_.HostsIni());
    WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = 1\n");
    WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
    WriteFile("MERVO_override/OVERRIDE_TARGET", "");
    WriteFile("MERVO_override/Config/market.ini", MarketIniSystems(true, true));
  }
  void TearDown() override {
    market_.Stop();  // before the test's folder, which holds its request log, goes
    ServerPeerTest::TearDown();
  }

  void Start() {
    server_ = std::make_unique<ServerProcess>(folder_ + "/HBserver");
    ASSERT_TRUE(server_->Started());
    // Waiting for the connection test's good result matters: as market_query_peer_test shows, the
    // queries fetch nothing until that test has passed.
    ASSERT_TRUE(server_->WaitForLog("/software/HTTP_TEST.txt --> good!\n", 60000)) << server_->Log();
    ASSERT_TRUE(server_->WaitForLog("Enabling HBserver sockets\n", 60000)) << server_->Log();
  }

  // HB_GET_MARKET_PRICING for `key`: the server's reply.
  std::string AskForPrices(const std::string& key) {
    std::string out;
    // The key is one single-quoted shell argument, so spaces and "&" reach the client as they are.
    const std::string command = "python3 -B " + std::string(HB_SOURCE_DIR) + "/tests/pricing/pricing_link_client.py " +
                                std::to_string(server_->LinkPort()) + " '" + key + "'";
    // EXPECT rather than ASSERT, so the reply is still returned for the caller to compare.
    EXPECT_EQ(RunCommand(command, out), 0) << command << "\n" << out;
    return out;
  }

  // A pricing file up to its time stamp, which must be the write's.
  void ExpectPricing(const std::string& path, const std::string& head, const std::string& details, int64_t since) {
    const std::string bytes = ReadFile(path);
    ASSERT_EQ(bytes.substr(0, head.size()), head) << bytes;
    // Each line is 64 bytes: a blank, 60 columns, a blank and CRLF. For stamp 1700000000, the text
    // "PRICE_TIMESTAMP = 1700000000 " is 18 + 10 + 1 = 29 characters, padded with 31 spaces. The
    // digits start after the 19-byte prefix, which includes the leading blank.
    const std::string stamp_line = bytes.substr(head.size(), 64);
    ASSERT_EQ(stamp_line.substr(0, 19), " PRICE_TIMESTAMP = ") << bytes;
    const int64_t stamp = std::stoll(stamp_line.substr(19));
    // The stamp comes from the server's own clock at the write, so it can only be bounded, between
    // since and now.
    EXPECT_GE(stamp, since);
    EXPECT_LE(stamp, static_cast<int64_t>(time(nullptr)));
    const std::string text = "PRICE_TIMESTAMP = " + std::to_string(stamp) + " ";
    EXPECT_EQ(stamp_line, " " + text + std::string(60 - text.size(), ' ') + " \r\n");
    EXPECT_EQ(bytes.substr(head.size() + 64), details);
  }

  MarketPeer market_;
};

TEST_F(PricingLinkPeerTest, AQueryFileBecomesThePricingFilesOfItsModels) {
  // Any key the client link queues is run, "&" and ".." within a name included.
  WriteFile("MERVO_override/Pricing/Bench 7 A&B..c_query.txt",
            QueryFile({QueryRequest(0, "Latitude E7450", 1, "Latitude E7450", 0, ""),
                       QueryRequest(1, "ThinkPad T480", 0, "", 1, "ThinkPad T480")}));
  // Taken before the server starts, so every stamp it writes is at least this.
  const int64_t since = time(nullptr);
  ASSERT_NO_FATAL_FAILURE(Start());
  // The reply "1" comes back before the lookups run. The work is done once the server deletes the
  // query file, which the next step waits for.
  EXPECT_EQ(AskForPrices("Bench 7 A&B..c"), "1\n");
  const std::string query = folder_ + "/MERVO_override/Pricing/Bench 7 A&B..c_query.txt";
  ASSERT_TRUE(WaitUntil([&] { return !fs::Exists(query); }, 30000))
      << server_->Log();
  // eBay's totals are 330 over 3 prices and 100 over 2 auction prices, written as 110.00 and
  // 50.00. NewEgg's 2499.5 over 5 prices is 499.90, followed by the product details.
  ExpectPricing("MERVO_override/Pricing/System/Latitude E7450.txt", kLatitudeHead, "", since);
  ExpectPricing("MERVO_override/Pricing/System/ThinkPad T480.txt", kThinkPadHead, kThinkPadDetails, since);
  const std::string requests = ReadFile("requests.log");
  EXPECT_NE(requests.find("keywords=Latitude%20E7450&paginationInput.entriesPerPage=50&"), std::string::npos)
      << requests;
  // The trailing blank ends the logged path, so this matches page 3 and no other page. The request
  // carries no category filter.
  EXPECT_NE(requests.find("GET /p/pl?keyword=ThinkPad%20T480&Page=3 "), std::string::npos) << requests;
  EXPECT_TRUE(server_->WaitForLog("ProcessPricingQuery(Bench 7 A&B..c) : 2 requests\n"));
}

TEST_F(PricingLinkPeerTest, AMissingQueryFileEndsTheItemAsAGeneralError) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // A missing query file gets the same reply; the failure is reported afterwards as a general
  // error.
  EXPECT_EQ(AskForPrices("Bench 9"), "1\n");
  const std::string error_file = "HBserver/Database/UnprocessedErrrors.txt";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(error_file).find("General Error") != std::string::npos; }, 30000))
      << server_->Log();
  const std::string errors = ReadFile(error_file);
  EXPECT_NE(errors.find("Bench 9"), std::string::npos) << errors;
  EXPECT_NE(errors.find("MARKET_QUERY\r\n"), std::string::npos) << errors;
  EXPECT_NE(server_->Log().find("ProcessPricingQuery - no query file "), std::string::npos);
}

TEST_F(PricingLinkPeerTest, AFailedLookupLeavesTheOldFileAndAForeignKeyIsRefused) {
  const std::string old_bytes = "old pricing of a broken lookup\r\n";
  // An existing file for a model whose lookup fails.
  WriteFile("MERVO_override/Pricing/System/Latitude Broken.txt", old_bytes);
  // Latitude Failure asks both stores and both fail, so no file is written for it.
  WriteFile("MERVO_override/Pricing/Bench 8_query.txt",
            QueryFile({QueryRequest(0, "Latitude Broken", 1, "Latitude Broken", 0, ""),
                       QueryRequest(1, "Latitude Failure", 1, "Latitude Failure", 1, "Latitude Failure")}));
  // What "../x" would name from the Pricing folder.
  WriteFile("MERVO_override/x_query.txt", QueryFile({QueryRequest(0, "Latitude E7450", 1, "Latitude E7450", 0, "")}));
  ASSERT_NO_FATAL_FAILURE(Start());
  // Asked first. "../x" would name MERVO_override/x_query.txt; the request is refused and logged,
  // the file stays, and its Latitude E7450 request never reaches the peer.
  EXPECT_EQ(AskForPrices("../x"), "1\n");
  EXPECT_EQ(AskForPrices("Bench 8"), "1\n");
  ASSERT_TRUE(WaitUntil([&] { return !fs::Exists(folder_ + "/MERVO_override/Pricing/Bench 8_query.txt"); }, 30000))
      << server_->Log();
  EXPECT_TRUE(server_->WaitForLog("ExecutePricingQuery Failed!\n"));
  // The failed lookup leaves the old bytes, and the System folder holds no other file.
  EXPECT_EQ(ReadFile("MERVO_override/Pricing/System/Latitude Broken.txt"), old_bytes);
  EXPECT_EQ(fs::ListSorted(folder_ + "/MERVO_override/Pricing/System"),
            std::vector<std::string>{"Latitude Broken.txt"});
  EXPECT_TRUE(server_->WaitForLog("HB_GET_MARKET_PRICING: request refused: ../x\n"));
  EXPECT_TRUE(fs::Exists(folder_ + "/MERVO_override/x_query.txt"));
  const std::string requests = ReadFile("requests.log");
  EXPECT_NE(requests.find("keywords=Latitude%20Broken&"), std::string::npos) << requests;
  EXPECT_NE(requests.find("keywords=Latitude%20Failure&"), std::string::npos) << requests;
  EXPECT_EQ(requests.find("keywords=Latitude%20E7450"), std::string::npos) << requests;
}

}  // namespace
