// The report step of a Chromebook run by REPORT_ON_COMPLETION: the generator waited for, and
// the report it names (not another file of the folder) printed or shown.
#include "chromebook/chromebook_report.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/hosts.h"
#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "reports/generator_runs.h"
#include "reports/reports_metrics.h"
#include "support/metric_value.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

class ChromebookReportTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The generator stub writes its arguments to argv.txt, writes a line to stderr, writes the
    // report, and prints that report's path as its last stdout line.
    WriteFile("config/hosts.ini", "[PROGRAMS]\nREPORT_GENERATOR = \"tools/rptgen_stub\"\n");
    // Writes its report after an older one of the same device exists, and names it last.
    WriteFile("tools/rptgen_stub", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + folder_ +
                                       "/argv.txt\"\necho 'loading log' >&2\nprintf 'x' > \"" + folder_ +
                                       "/reports/2026_1_ABC_SN1.pdf\"\necho \"" + folder_ +
                                       "/reports/2026_1_ABC_SN1.pdf\"\n");
    ::chmod((folder_ + "/tools/rptgen_stub").c_str(), 0755);
    // An older report of the device that looks newer than anything the generator writes.
    WriteFile("reports/2026_9_NEWER_SN1.pdf", "stale");
    // The older report's write time is pushed an hour ahead, so a step that picked the newest file
    // of the folder would show it instead of the one the generator names.
    std::filesystem::last_write_time("reports/2026_9_NEWER_SN1.pdf",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    LoadHosts();
    ctx_.server_folder = folder_;
    ctx_.report_folder = folder_ + "/reports";
    ctx_.profile.autogenerate_template = "chromebook.tpl";
  }
  std::string Log() { return ReadFile("HBserver.log"); }

  RunContext ctx_;
};

// Mode 0 runs nothing, 1 runs the generator only, 2 also prints (logged, then refused because no
// page printer is set), and 3 also shows the named report on the console.
TEST_F(ChromebookReportTest, EachModeDoesItsOwnStepWithTheGeneratorsReport) {
  const std::string report = folder_ + "/reports/2026_1_ABC_SN1.pdf";
  struct Case {
    int mode;
    bool runs;
    const char* step;      // the mode's log line, "" for none
    bool shown;
  } cases[] = {
      {0, false, "", false},
      {1, true, "", false},
      {2, true, "CDL CB1:  Chromebook_Create_Report (Print)\n", false},
      {3, true, "CDL CB1:  Chromebook_Create_Report (View)\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case starts without the arguments file and the log, so its checks see only its own run.
    std::remove("argv.txt");
    std::remove("HBserver.log");
    ScriptedConsole console;
    ctx_.profile.report_on_completion = c.mode;
    CreateChromebookReport("CB1", folder_ + "/logs/DEV1.log", ctx_);
    // The generator was waited for: its work is done when the step returns.
    EXPECT_EQ(fs::Exists(folder_ + "/argv.txt"), c.runs);
    EXPECT_EQ(Log().find("CDL CB1:  Chromebook_Create_Report done\n") != std::string::npos, c.runs);
    // Each of "(Print)" and "(View)" must be logged exactly when the case's step line contains it;
    // an empty step expects neither.
    for (const char* step : {"(Print)", "(View)"}) {
      bool expected = *c.step && std::string(c.step).find(step) != std::string::npos;
      EXPECT_EQ(Log().find(step) != std::string::npos, expected) << step;
    }
    EXPECT_EQ(console.Documents(), c.shown ? std::vector<std::string>{report} : std::vector<std::string>{});
    if (c.mode == 2) {
      EXPECT_NE(Log().find("No page printer is set: report " + report + " not printed\n"), std::string::npos);
    }
  }
  // The file holds the last case's arguments: the log, the report folder and the template under
  // the server folder's ReportTemplates, each flag followed by its value.
  EXPECT_EQ(ReadFile("argv.txt"), "-reportpdf\n-log\n" + folder_ + "/logs/DEV1.log\n-destrptdir\n" + folder_ +
                                      "/reports\n-template\n" + folder_ + "/ReportTemplates/chromebook.tpl\n");
}

// The failing stub names the existing stale report and exits 4, so a named file that exists is
// still not shown once the generator's exit code is not zero.
TEST_F(ChromebookReportTest, AFailedGeneratorIsNeitherPrintedNorShown) {
  WriteFile("tools/rptgen_stub", "#!/bin/sh\necho \"" + folder_ + "/reports/2026_9_NEWER_SN1.pdf\"\nexit 4\n");
  ::chmod((folder_ + "/tools/rptgen_stub").c_str(), 0755);
  ScriptedConsole console;
  ctx_.profile.report_on_completion = 3;
  CreateChromebookReport("CB1", folder_ + "/logs/DEV1.log", ctx_);
  EXPECT_NE(Log().find("Report generator ended with 4 for "), std::string::npos);
  EXPECT_TRUE(console.Documents().empty());
}

// A certificate is counted for the run whose stub writes the report it names, and not for one that
// exits 4 or one that names a file it never wrote.
TEST_F(ChromebookReportTest, OnlyARunThatWroteItsPdfCountsACertificate) {
  AddReportsMetrics();
  const std::string written = ReadFile("tools/rptgen_stub");
  struct Case {
    std::string stub;
    double counted;
  } cases[] = {
      {written, 1},
      {"#!/bin/sh\necho \"" + folder_ + "/reports/2026_9_NEWER_SN1.pdf\"\nexit 4\n", 0},
      {"#!/bin/sh\necho \"" + folder_ + "/reports/never_written.pdf\"\n", 0},
  };
  ctx_.profile.report_on_completion = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stub);
    WriteFile("tools/rptgen_stub", c.stub);
    ::chmod((folder_ + "/tools/rptgen_stub").c_str(), 0755);
    const double before = MetricValue("hbserver_certificates_written_total").value_or(-1);
    CreateChromebookReport("CB1", folder_ + "/logs/DEV1.log", ctx_);
    EXPECT_EQ(MetricValue("hbserver_certificates_written_total"), before + c.counted);
  }
}

// Carriage returns and trailing empty lines are dropped; output of only newlines gives an empty
// string.
TEST(LastOutputLine, TheLastNonEmptyLine) {
  EXPECT_EQ(LastOutputLine("a\nb/c.pdf\n"), "b/c.pdf");
  EXPECT_EQ(LastOutputLine("a\r\nb.pdf\r\n\r\n"), "b.pdf");
  EXPECT_EQ(LastOutputLine("only"), "only");
  EXPECT_EQ(LastOutputLine("\n\n"), "");
}

}  // namespace
