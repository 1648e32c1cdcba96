// Reports printed on the page printer of a private CUPS server: the job arrives whole as a
// PDF; no printer set or a queue CUPS refuses gives false and a log line.
#include <gtest/gtest.h>

#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "reports/cups_peer.h"
#include "reports/report_generation.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

class ReportPrintPeer : public TempFolderTest {
 protected:
  // Settings are saved before any test changes them so TearDown can restore them. The CUPS peer
  // runs inside the temp folder, and the file to print is a minimal PDF written under Reports.
  void SetUp() override {
    TempFolderTest::SetUp();
    saved_ = GetServerSettings();
    ASSERT_TRUE(cups_.Start(folder_));
    WriteFile("Reports/2026_1_ABC_SN1.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n");
  }
  void TearDown() override {
    // Restores the whole settings struct, so the printer name a test chose does not carry over
    // into later tests.
    UpdateServerSettings([this](ServerSettings& s) { s = saved_; });
    TempFolderTest::TearDown();
  }
  void UsePrinter(const std::string& name) {
    UpdateServerSettings([&](ServerSettings& s) { s.page_printer = name; });
  }

  ServerSettings saved_;
  CupsPeer cups_;
};

TEST_F(ReportPrintPeer, TheReportReachesThePagePrinter) {
  UsePrinter("raw");
  // The path uses a backslash while the file was written with a forward slash; printing is still
  // expected to find it.
  ASSERT_TRUE(PrintReportFile("Reports\\2026_1_ABC_SN1.pdf"));
  // The job reaches the peer only after PrintReportFile returns, so this waits up to 60000 ms for
  // a capture.
  ASSERT_TRUE(WaitUntil([&] { return !cups_.Captured().empty(); }, 60000));
  EXPECT_EQ(cups_.Captured()[0], ReadFile("Reports/2026_1_ABC_SN1.pdf"));
  std::vector<JobRecord> jobs = JobRecords("raw");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].format, "application/pdf");
}

TEST_F(ReportPrintPeer, NoPrinterOrARefusingQueueIsLoggedAndFalse) {
  struct Case {
    const char* printer;
    const char* logged;
  } cases[] = {
      {"", "No page printer is set: report Reports\\2026_1_ABC_SN1.pdf not printed\n"},
      {"absent", "Report Reports\\2026_1_ABC_SN1.pdf not printed on absent: "},
  };
  // An empty name means no printer is set, and absent is a queue CUPS refuses. For absent only the
  // start of the log line is matched, because the refusal reason follows it.
  for (const Case& c : cases) {
    UsePrinter(c.printer);
    EXPECT_FALSE(PrintReportFile("Reports\\2026_1_ABC_SN1.pdf")) << c.printer;
    EXPECT_NE(ReadFile("HBserver.log").find(c.logged), std::string::npos) << c.printer;
  }
}

}  // namespace
