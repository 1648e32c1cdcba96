// Which flow an HTTP POST item takes, and how the flows read a service's success flag;
// nothing here reaches the network.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/active_database.h"
#include "database/deferred_queue.h"
#include "erp/register_erp.h"
#include "erp/erp_settings.h"
#include "erp/http_services.h"
#include "erp/service_requests.h"
#include "foundation/hosts.h"
#include "platform/clock.h"
#include "platform/state.h"
#include "support/temp_folder.h"

namespace {

// Empties hosts.ini and restores default ERP settings after each test, so no service word or URL
// carries over to the next one.
class ServiceWordsTest : public TempFolderTest {
 protected:
  void TearDown() override {
    WriteFile("config/hosts.ini", "");
    LoadHosts();
    SetErpWorking(std::make_shared<const ErpWorking>());
    TempFolderTest::TearDown();
  }
};

TEST_F(ServiceWordsTest, WordsAreTheConfiguredHosts) {
  WriteFile("config/hosts.ini",
            "[HOSTS]\nINGRAM = \"itad.ingram.test\"\nSIMS = \"\"\nSIMS_UAT = \"uat.sims.test\"\n"
            "SHEETS = \"sheets.test:8443\"\n");
  LoadHosts();
  struct Case {
    std::string url;
    bool ingram, sims, sheets;
  };
  // Matching is a plain substring search. The Sheets word includes its port, so the same host
  // without the port misses, and one URL can carry two words.
  const Case cases[] = {
      {"https://itad.ingram.test/ZPXIntegrationService", true, false, false},
      {"https://sheets.test:8443/api/abc", false, false, true},
      {"https://sheets.test/api/abc", false, false, false},
      {"https://uat.sims.test/Erasure", false, false, false},  // SIMS_UAT is no service word
      {"", false, false, false},                              // an empty SIMS word never matches
      {"https://itad.ingram.test/x?via=sheets.test:8443", true, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlHasIngramWord(c.url), c.ingram) << c.url;
    EXPECT_EQ(UrlHasSimsWord(c.url), c.sims) << c.url;
    EXPECT_EQ(UrlHasSheetsWord(c.url), c.sheets) << c.url;
  }
}

// Only the literal true counts, quoted or bare, with spaces allowed around the colon. A different
// value, an uppercase TRUE, a missing key or an empty answer all give false.
TEST(ServiceFlagTest, TrueQuotedOrNot) {
  struct Case {
    const char* answer;
    bool result;
  };
  const Case cases[] = {
      {"{\"IsSuccess\":true,\"Token\":\"x\"}", true},
      {"{\"IsSuccess\": \"true\", \"Token\": \"x\"}", true},
      {"{\"IsSuccess\":true}", true},
      {"{\"IsSuccess\" : true , \"Token\":\"x\"}", true},
      {"{\"IsSuccess\":false,\"Token\":\"x\"}", false},
      {"{\"IsSuccess\":\"trueish\"}", false},
      {"{\"IsSuccess\":TRUE}", false},
      {"{\"Token\":\"true\"}", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonFlagIsTrue(c.answer, "IsSuccess"), c.result) << c.answer;
  // "Success" is not found inside "IsSuccess".
  EXPECT_FALSE(JsonFlagIsTrue("{\"IsSuccess\":true}", "Success"));
}

// A URL with none of the configured words takes the scripted POST flow. That flow opens
// scripts\request\<last item field>.json, and with no such file each item returns -1.
TEST_F(ServiceWordsTest, OtherUrlsGoToTheScriptedPost) {
  WriteFile("config/hosts.ini", "[HOSTS]\nINGRAM = \"itad.ingram.test\"\n");
  LoadHosts();
  ErpWorking working;
  working.http_url = "https://api.example.test/post";
  SetErpWorking(std::make_shared<const ErpWorking>(working));
  // No active database and no override folder, so the flow falls back to the request path the log
  // line shows.
  SetActiveDatabase(nullptr);
  State().override_folder.clear();
  RegisterHttpServices();
  // Shortens the flow's waits for this test; the scale is restored right after.
  SetSleepScale(0.01);
  // The items name request files that no client left; eBay listings take the same path.
  EXPECT_EQ(GetDeferredWork().http_post({kDeferredHttpPost, "SN-1", "", "item42"}), -1);
  EXPECT_EQ(GetDeferredWork().ebay_upload({kDeferredEbayUpload, "SN-2", "", "item43"}), -1);
  SetSleepScale(1);
  std::string log = ReadFile("HBserver.log");
  // Both items must log the scripting line and a missing-file line naming their own request file.
  for (const char* item : {"item42", "item43"}) {
    EXPECT_NE(log.find("https://api.example.test/post\nERP_Process_HTTP_POST_Request: scripting\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string("Could not open JSON request: scripts\\request\\") + item + ".json"),
              std::string::npos)
        << log;
  }
}

}  // namespace
