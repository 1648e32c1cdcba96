// What RegisterErpDispatch puts into the program: the queue's ERP work, the client link's
// ERP kind and wrapper, and the Chromebook run's ERP file.
#include <vector>

#include "chromebook/end_of_run.h"
#include "chromebook/run_context.h"
#include "clientlink/services.h"
#include "database/deferred_queue.h"
#include "database/deferred_store.h"
#include "erp/erp_fixture.h"
#include "erp/register_erp.h"
#include "platform/fs.h"
#include "reports/report_records.h"

namespace {

class RegisterDispatchTest : public ErpFolderTest {
 protected:
  // RegisterErpDispatch runs after the base setup, so each test reaches the ERP hooks through the
  // queue, the client link and the Chromebook end-of-run steps.
  void SetUp() override {
    ErpFolderTest::SetUp();
    RegisterErpDispatch();
  }
};

TEST_F(RegisterDispatchTest, ClientLinkSeesTheErpInForce) {
  // None, Makor and Razor each map to their own kind. FTP, HTTP post and script API all report
  // kOther.
  const std::pair<int, ErpKind> cases[] = {
      {kErpNone, ErpKind::kNone},   {kErpMakor, ErpKind::kMakor}, {kErpRazor, ErpKind::kRazor},
      {kErpFtp, ErpKind::kOther},   {kErpHttpPost, ErpKind::kOther}, {kErpScriptApi, ErpKind::kOther},
  };
  for (const auto& [type, kind] : cases) {
    // UseErp alone changes what erp_kind reports, with no second registration, so the client link
    // reads the ERP in force at the time of the call.
    UseErp(type);
    EXPECT_EQ(GetClientLinkServices().erp_kind(), kind) << type;
  }
}

TEST_F(RegisterDispatchTest, QueueAndClientLinkReachTheWrapper) {
  UseErp(kErpMakor);
  // The log holds the success text and a wipe line. The queued status entry succeeds, and the
  // client-link call, which passes no success text and "No wipes found" as the failure text,
  // returns 1 for this log.
  WriteFile("canned.txt", "Successfully transmitted!\nInfo WIPE : x\n");
  DeferredEntry status{kDeferredMakorStatus, "client1", "", "ERP\\MakorWrapper\\MakorAPIWrapper.exe /P 1"};
  EXPECT_EQ(GetDeferredWork().erp_status(status), kDeferredSuccess);
  std::string output;
  EXPECT_EQ(GetClientLinkServices().run_makor_wrapper("client1", "ERP\\MakorWrapper\\MakorAPIWrapper.exe /Q 1", "",
                                                      "No wipes found", output),
            1);
  EXPECT_NE(output.find("Info WIPE : x"), std::string::npos);
}

TEST_F(RegisterDispatchTest, ChromebookRunQueuesItsMakorFileWhenAnErpIsSelected) {
  report_system_struct sys;
  sys.serial_number = "CB123";
  // This call comes before UseErp and adds nothing to the queue. Only the second call, made after
  // Makor is selected, writes the file and queues it.
  ChromebookEndOfRunSteps().upload_erp(sys, "");
  UseErp(kErpMakor);
  ChromebookEndOfRunSteps().upload_erp(sys, "");

  std::string path = ChromebookMakorFilePath(sys, CurrentRunContext());
  EXPECT_TRUE(fs::Exists(fs::Resolve(path))) << path;
  std::vector<StoredEntry> entries;
  uint64_t next = 0;
  // The queue is read back from its store on disk, so the entry must have been saved and not only
  // held in memory.
  ASSERT_TRUE(DeferredStore("Database/DeferredQueue").Open(entries, next));
  ASSERT_EQ(entries.size(), 1u) << "only the run with an ERP selected is queued";
  EXPECT_EQ(entries[0].entry.kind, kDeferredMakorXml);
  EXPECT_EQ(entries[0].entry.source, "CB123");
  EXPECT_EQ(entries[0].entry.data, path);
}

TEST_F(RegisterDispatchTest, ChromebookMakorFileCarriesThePricesOnlyWhenTheRunWasPriced) {
  UseErp(kErpMakor);
  report_system_struct sys;
  sys.serial_number = "CB124";
  const std::string path = fs::Resolve(ChromebookMakorFilePath(sys, CurrentRunContext()));
  std::string xml;
  ChromebookEndOfRunSteps().upload_erp(sys, "");
  ASSERT_TRUE(fs::ReadText(path, xml));
  EXPECT_EQ(xml.find("<System_Pricing>"), std::string::npos);

  // Once price_high and price_average are set, the file gains a System_Pricing block. The 170
  // appears printed with six decimals, as 170.000000.
  sys.price_high = 170;
  sys.price_average = 160;
  ChromebookEndOfRunSteps().upload_erp(sys, "");
  ASSERT_TRUE(fs::ReadText(path, xml));
  EXPECT_NE(xml.find("<System_Pricing>"), std::string::npos);
  EXPECT_NE(xml.find("170.000000"), std::string::npos);
}

}  // namespace
