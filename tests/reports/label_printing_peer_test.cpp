// print_AddRemove_thread against a private cupsd: a label request becomes one "MERVOX Label"
// PDF job per copy, a page of the label's size on a queue without media, and readable text
// on the PDF queue; failures are logged and the thread goes on; it stops at once when idle.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>

#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "profiles/product_store.h"
#include "reports/cups_peer.h"
#include "reports/label_printing.h"
#include "reports/label_template.h"
#include "reports/label_templates_in_force.h"
#include "reports/print_thread.h"
#include "reports/sample_log.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// 4 × 2 inches matches the 288 × 144 point page (72 points per inch) checked below.
LabelTemplate DriveTemplate() {
  LabelTemplate t;
  t.type = kLabelDrive;
  t.width = 4;
  t.height = 2;
  t.columns[0].rows = {{"<HDD_SN_TEXT>", 0}, {"<HDD_MFG_MODEL>", 0}, {"<ERASURE_RESULTS>", 0}};
  return t;
}

class LabelPrintingPeer : public TempFolderTest {
 protected:
  // Starts the private cupsd, saves the drive template and a sample device log, then selects the
  // raw queue with one extra copy. It starts the thread and waits until the thread logs the
  // printer, so tests only queue requests to a running thread.
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(cups_.Start(folder_));
    ASSERT_TRUE(fs::CreateDirectories("LabelTemplates"));
    ASSERT_TRUE(SaveLabelTemplate("Drive4x2", DriveTemplate()));
    ASSERT_TRUE(fs::CreateDirectories("logs"));
    ASSERT_EQ(WriteDeviceLog("logs\\SN7733101.log", SampleLogContent()), 1);
    UsePrinter("raw");
    UpdateProductSettings([](ProductSettings& p) { p.label_num = 1; });
    ASSERT_TRUE(LabelPrintThread().Start());
    ASSERT_TRUE(WaitUntil([&] { return Log().find("print_AddRemove_thread - LabelPrinter") != std::string::npos; }));
  }
  void TearDown() override {
    // Stopping must finish within five seconds. After that, queueing has to fail because the queue
    // is closed.
    LabelPrintThread().RequestStop();
    EXPECT_TRUE(LabelPrintThread().Join(std::chrono::seconds(5))) << "the idle thread ends at once";
    EXPECT_FALSE(QueuePrintRequest("logs", "SN7733101.log", kPrintLabel, kLabelDrive, "", 0))
        << "a stopped thread's queue is closed";
    TempFolderTest::TearDown();
  }
  // Besides the queue name, this names Drive4x2 as the drive template and clears the system and
  // component templates.
  void UsePrinter(const std::string& printer) {
    UpdateServerSettings([&](ServerSettings& s) {
      s.label_printer = printer;
      s.label_drive = "Drive4x2";
      s.label_system = "";
      s.label_component = "";
    });
  }
  std::string Log() { return ReadFile("HBserver.log"); }
  bool Logged(const std::string& text) {
    return WaitUntil([&] { return Log().find(text) != std::string::npos; }, 60000);
  }

  CupsPeer cups_;
};

TEST_F(LabelPrintingPeer, OneJobPerCopyOfTheLabelsPageSize) {
  ASSERT_TRUE(GenerateLabel(folder_ + "/logs/SN7733101.log", "", kLabelDrive));
  // LABEL_NUM 1 yields two captured documents, one per copy.
  ASSERT_TRUE(WaitUntil([&] { return cups_.Captured().size() == 2; }, 60000)) << Log();
  for (const std::string& document : cups_.Captured()) {
    WriteFile("captured.pdf", document);
    EXPECT_EQ(PdfPageSizes(folder_ + "/captured.pdf"), std::vector<std::string>{"288 x 144"});
    EXPECT_NE(PdfText(folder_ + "/captured.pdf").find("SN7733101"), std::string::npos);
  }
  std::vector<JobRecord> jobs = JobRecords("raw");
  ASSERT_EQ(jobs.size(), 2u) << "LABEL_NUM 1: two copies, each its own job";
  for (const JobRecord& job : jobs) {
    EXPECT_EQ(job.title, "MERVOX Label");
    EXPECT_EQ(job.format, "application/pdf");
  }
  EXPECT_TRUE(Logged("DrawLabel DRIVE x2\n"));
  EXPECT_TRUE(Logged("PrintDirect_Bitmap complete\n"));
}

// With LABEL_NUM 0 there is one copy. The template in force is refreshed with an extra text row
// that must show in the printed PDF.
TEST_F(LabelPrintingPeer, PdfQueueShowsTheSerialAndTheRefreshedTemplate) {
  UsePrinter("pdf");
  UpdateProductSettings([](ProductSettings& p) { p.label_num = 0; });
  LabelTemplate edited = DriveTemplate();
  edited.columns[0].rows.push_back({"<TEXT>: REFRESHED COPY", 0});
  RefreshLabelTemplateInForce("drive4x2.lbl", edited);

  ASSERT_TRUE(GenerateLabel("logs\\SN7733101.log", "", kLabelDrive));
  std::vector<std::string> made;
  // Waits up to 90 s for exactly one PDF file and one completed job on the pdf queue.
  ASSERT_TRUE(WaitUntil(
      [&] {
        made = fs::ListSorted(cups_.PdfFolder());
        return made.size() == 1 && JobRecords("pdf").size() == 1 && JobRecords("pdf")[0].state == IPP_JSTATE_COMPLETED;
      },
      90000))
      << Log();
  std::string text = PdfText(cups_.PdfFolder() + "/" + made[0]);
  EXPECT_NE(text.find("SN7733101"), std::string::npos) << text;
  EXPECT_NE(text.find("REFRESHED COPY"), std::string::npos) << text;
  EXPECT_EQ(JobRecords("pdf")[0].title, "MERVOX Label");
}

// A missing log, and system and battery requests against a drive-only setup, are queued ahead of
// one good request. Each failure must be logged, and the good request must still print its two
// copies.
TEST_F(LabelPrintingPeer, FailedRequestsAreLoggedAndTheNextOnePrints) {
  struct Case {
    const char* file;
    int type;
    const char* logged;
  } cases[] = {
      {"MISSING.log", kLabelDrive, "print_AddRemove_thread - Can not load log"},
      {"SN7733101.log", kLabelSystem, "Template being used doesn't match the type of Label being requested"},
      {"SN7733101.log", kLabelBattery, "Template being used doesn't match the type of Label being requested"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    ASSERT_TRUE(QueuePrintRequest(folder_ + "/logs", c.file, kPrintLabel, c.type, "", 0));
  }
  ASSERT_TRUE(QueuePrintRequest(folder_ + "/logs", "SN7733101.log", kPrintLabel, kLabelDrive, "", 0));
  ASSERT_TRUE(WaitUntil([&] { return cups_.Captured().size() == 2; }, 60000)) << Log();
  std::string log = Log();
  for (const Case& c : cases) EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged;
  EXPECT_NE(log.find("Logs/xmls not loaded!  Can not print this label\n"), std::string::npos);
  // Two jobs in all: none of the failed requests made a job.
  EXPECT_EQ(JobRecords("raw").size(), 2u);
}

}  // namespace
