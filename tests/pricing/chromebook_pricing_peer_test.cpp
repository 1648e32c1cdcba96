// A finished Chromebook priced at the end of its run against the stand-in marketplaces
// (market_peer.py): the registered step asks the stores under the model, maker and kind, writes
// the model's pricing file and puts the prices into the record before the system XML and the
// other steps are made from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chromebook/end_of_run.h"
#include "erp/market_settings.h"
#include "foundation/hosts.h"
#include "foundation/internet.h"
#include "foundation/internet_settings.h"
#include "foundation/parts.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "pricing/market_peer.h"
#include "pricing/pricing_file.h"
#include "pricing/register_pricing.h"
#include "reports/report_records.h"
#include "reports/system_xml.h"
#include "support/temp_folder.h"

namespace {

class ChromebookPricingPeerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetSleepScale(0.01);
    ResetInternetAccess();
    ClearModelDetails();
    ASSERT_TRUE(market_.Start(folder_ + "/requests.log"));
    WriteFile("config/hosts.ini", market_.HostsIni());
    LoadHosts();
    LoadInternetSettings();
    State().override_folder = folder_ + "/MERVO_override/";
    WriteFile("MERVO_override/Config/market.ini", MarketIniSystems(true, true));
    LoadMarketSettings();
    Parts parts;
    RegisterPricing(parts);

    ctx_.server_folder = folder_;
    ctx_.override_folder = folder_ + "/MERVO_override";
    ctx_.log_folder = ctx_.override_folder + "/logs/Chromebook";
    ctx_.report_folder = ctx_.override_folder + "/reports/2025";
    ctx_.tick = [] { return int64_t{60000}; };
    slot_.start_date = "03/14/2025";
    slot_.start_time = "09:26:53";
    slot_.status = "Passed!";
    DeviceRecord& r = slot_.record;
    r.serial_number = "5CD2468ACE";
    r.manufacturer = "HP";
    r.model = "11 G8 EE";
    r.storage_kind = "MMC";
    r.storage_model = "DA4064";
    r.storage_serial = "1A2B3C4D";
  }
  void TearDown() override {
    market_.Stop();
    WriteFile("MERVO_override/Config/market.ini", MarketIniSystems(false, false));
    LoadMarketSettings();
    ChromebookEndOfRunSteps() = EndOfRunSteps();
    State().override_folder.clear();
    ResetInternetAccess();
    WriteFile("config/hosts.ini", "");
    LoadHosts();
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }

  std::vector<std::string> Requests() const { return market_.Requests(); }

  MarketPeer market_;
  RunContext ctx_;
  Slot slot_;
};

TEST_F(ChromebookPricingPeerTest, TheRunsPricesReachThePricingFileTheXmlAndTheSteps) {
  ASSERT_EQ(TestForInternetConnection(true), 1);
  report_system_struct labelled;
  ChromebookEndOfRunSteps().print_label = [&](const report_system_struct& sys, const std::string&) { labelled = sys; };
  const int64_t since = time(nullptr);
  Chromebook_CreateLogs(slot_, 1, ctx_);

  // eBay under the model, the maker and the kind (250 listings), NewEgg with the laptop
  // filter and, finding nothing, under the plain model.
  const std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 3u) << ReadFile("requests.log");
  EXPECT_NE(requests[0].find("keywords=11%20G8%20EE%20HP%20Chromebook&paginationInput.entriesPerPage=250&"),
            std::string::npos)
      << requests[0];
  EXPECT_EQ(requests[1], "GET /p/pl?keyword=11%20G8%20EE%20HP%20Chromebook&NValue=100006740");
  EXPECT_EQ(requests[2], "GET /p/pl?keyword=11%20G8%20EE");

  // 150, 170 and 160 accepted, the auction apart.
  std::optional<PricingRecord> file = ReadPricingFile(177, "11 G8 EE");
  ASSERT_TRUE(file) << ReadFile("HBserver.log");
  EXPECT_EQ(file->stats.high, 170);
  EXPECT_EQ(file->stats.low, 150);
  EXPECT_EQ(file->stats.average, 160);
  EXPECT_EQ(file->stats.auction, 120);
  EXPECT_EQ(file->stats.count, 3);
  EXPECT_GE(file->stats.timestamp, since);

  report_system_struct xml;
  ReadSystemXml(ReadFile("MERVO_override/logs/Chromebook/sysinfo_5CD2468ACE.xml"), xml);
  EXPECT_EQ(xml.serial_number, "5CD2468ACE");
  for (const report_system_struct* sys : {&xml, &labelled}) {
    EXPECT_EQ(sys->price_high, 170);
    EXPECT_EQ(sys->price_low, 150);
    EXPECT_EQ(sys->price_average, 160);
    EXPECT_EQ(sys->price_auction, 120);
  }
  const std::string row = "$170.00    $150.00    $160.00    $120.00    3          11 G8 EE HP Chromebook\n";
  EXPECT_NE(ReadFile("HBserver.log").find(row), std::string::npos) << ReadFile("HBserver.log");
}

TEST_F(ChromebookPricingPeerTest, WithoutPricesTheXmlHasNoPricingGroup) {
  // The stores are off: nothing is asked and the XML stays as it was.
  WriteFile("MERVO_override/Config/market.ini", MarketIniSystems(false, false));
  LoadMarketSettings();
  ASSERT_EQ(TestForInternetConnection(true), 1);
  Chromebook_CreateLogs(slot_, 1, ctx_);
  EXPECT_TRUE(Requests().empty());
  const std::string xml = ReadFile("MERVO_override/logs/Chromebook/sysinfo_5CD2468ACE.xml");
  ASSERT_NE(xml.find("5CD2468ACE"), std::string::npos);
  EXPECT_EQ(xml.find("Pricing"), std::string::npos) << xml;
}

}  // namespace
