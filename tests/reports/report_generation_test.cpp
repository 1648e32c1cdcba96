// Report folders, the newest report of a serial, and the automatic system report: its
// documents, the generator's exact arguments, the certificates its runs wrote, and the
// client texts it refuses.
#include "reports/report_generation.h"

#include <filesystem>

#include "foundation/log.h"
#include "reports/generator_runs.h"
#include "reports/reports_metrics.h"
#include "reports/system_xml.h"
#include "generation_fixture.h"
#include "support/child_list.h"
#include "support/local_date.h"
#include "support/metric_value.h"
#include "support/scripted_console.h"

namespace {

// The folder is base\\year\\month name. With previous set, January steps back to December of the
// prior year; any other month keeps its year.
TEST(ReportMonthFolder, ThePreviousMonthTakesItsOwnYear) {
  struct Case {
    int year, month, day;
    bool previous;
    const char* folder;
  } cases[] = {
      {2026, 1, 2, false, "reports\\2026\\January"},
      {2026, 1, 2, true, "reports\\2025\\December"},
      {2026, 3, 1, true, "reports\\2026\\February"},
      {2026, 12, 31, true, "reports\\2026\\November"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReportMonthFolder("reports", LocalDate(c.year, c.month, c.day), c.previous), c.folder)
        << c.year << "-" << c.month << " previous " << c.previous;
  }
}

class FindNewestReportTest : public TempFolderTest {
 protected:
  // Files in the order of their making, one hour apart.
  void Make(const std::vector<std::string>& names) {
    // Times start 24 hours back and step one hour per file, so later names are strictly newer
    // whatever the real write speed.
    auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (const std::string& name : names) {
      WriteFile("Reports/" + name, "%PDF");
      when += std::chrono::hours(1);
      // Times are set explicitly because files written in quick succession could share a
      // modification time.
      std::filesystem::last_write_time("Reports/" + name, when);
    }
  }
};

// System SYS77 with one device in `folder`.
PendingSystem SystemOfOneDevice(const std::string& folder, const std::string& device) {
  PendingSystem pending;
  pending.serial = "SYS77";
  pending.folder = folder;
  pending.device_count = 1;
  pending.devices[0] = device;
  return pending;
}

// A serial matches only as a token bounded by "_" or ".", and the newest match wins. SN123 matches
// A and B, and B is newer; XSN123 and SN1234 do not match it. Extension and serial match without
// regard to case, and an empty serial finds nothing.
TEST_F(FindNewestReportTest, OnlyTheDelimitedSerialMatchesAndTheNewestWins) {
  Make({"2026_1_A_SN123_D1.pdf", "2026_1_B_SN123.pdf", "2026_1_C_SN1234.pdf", "2026_1_D_XSN123_.pdf",
        "2026_1_E_SN123.csv", "2026_1_F_SN1234_D2.PDF"});
  struct Case {
    const char* serial;
    const char* extension;
    const char* found;
  } cases[] = {
      {"SN123", ".pdf", "2026_1_B_SN123.pdf"},
      {"SN1234", ".pdf", "2026_1_F_SN1234_D2.PDF"},
      {"D1", ".pdf", "2026_1_A_SN123_D1.pdf"},
      {"SN12", ".pdf", ""},
      {"SN123", ".csv", "2026_1_E_SN123.csv"},
      {"sn1234_d2", ".pdf", "2026_1_F_SN1234_D2.PDF"},
      {"", ".pdf", ""},
  };
  for (const Case& c : cases) {
    std::string expected = *c.found ? folder_ + "/Reports/" + c.found : "";
    EXPECT_EQ(FindNewestReportOf("Reports", c.serial, c.extension), expected) << c.serial << c.extension;
  }
  // The SN123 .csv was made after B yet is not returned, so FindNewestReport looks only at PDF
  // reports.
  EXPECT_EQ(FindNewestReport("Reports", "SN123"), folder_ + "/Reports/2026_1_B_SN123.pdf");
  // Writers and readers name the same folder, whatever form the template takes.
  EXPECT_EQ(FindNewestReport(folder_ + "/reports", "SN123"), folder_ + "/Reports/2026_1_B_SN123.pdf");
  // ReportFolder expands <YEAR> and returns the absolute path under the test folder.
  EXPECT_EQ(ReportFolder("Reports\\<YEAR>"), folder_ + "/Reports/" + ExpandTemplate("<YEAR>"));
}

// Only the first two devices reach the generator: the first as a full path after -log, the second
// as a bare name after -log2. A third device is dropped.
TEST_F(GenerationTest, TheGeneratorGetsTheFirstTwoDevicesOfTheSystem) {
  struct Case {
    int devices;
    std::vector<std::string> logs;
  } cases[] = {
      {1, {"-log", "<SRC>/DEV1.log"}},
      {2, {"-log", "<SRC>/DEV1.log", "-log2", "DEV2.log"}},
      {3, {"-log", "<SRC>/DEV1.log", "-log2", "DEV2.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.devices);
    // The stub writes its arguments to argv.txt, so removing it makes each case read only its own
    // run.
    std::remove("argv.txt");
    PendingSystem pending;
    pending.serial = "SYS77";
    pending.folder = "logs\\Systems\\SYS77";
    pending.device_count = c.devices;
    for (int i = 0; i < c.devices; ++i) {
      pending.devices[i] = "DEV" + std::to_string(i + 1);
      WriteDeviceLogOf("logs/Systems/SYS77", pending.devices[i]);
    }
    ASSERT_TRUE(GenerateSystemReport(pending));
    ASSERT_TRUE(StubRan());
    const std::string src = server_ + "/logs/Systems/SYS77";
    std::vector<std::string> expected = {"-reportpdf", "-srclogdir", src};
    for (const std::string& arg : c.logs) {
      // "<SRC>" is replaced by the absolute source folder, so "<SRC>/DEV1.log" becomes
      // server_/logs/Systems/SYS77/DEV1.log.
      expected.push_back(arg.rfind("<SRC>", 0) == 0 ? src + arg.substr(5) : arg);
    }
    expected.insert(expected.end(), {"-destrptdir", server_ + "/Reports/Auto", "-template", "system.tpl"});
    EXPECT_EQ(StubArgs(), expected);
    // The destination folder Reports/Auto is created for the run.
    EXPECT_TRUE(fs::IsDirectory(server_ + "/Reports/Auto"));
  }
  EXPECT_NE(Log().find("AutoGenerate report\n"), std::string::npos);
}

// The automatic report does not wait for its generator; the certificate counts once the run
// ended with 0 and the PDF it named is there. A run after the service stopped is not counted
// but still reaped.
TEST_F(GenerationTest, AGeneratorRunCountsACertificateWhenItEndedWellWithItsPdf) {
  // Metrics are registered so the certificate counter can be read before and after each run.
  AddReportsMetrics();
  const char* kWritten = "hbserver_certificates_written_total";
  struct Case {
    std::string names;  // the report the generator names last
    int code;
    double counted;
    // The default generator is an executable stub. The last case names a script with mode 0644,
    // which must be run through sh.
    std::string generator = "tools/rptgen_stub";
  } cases[] = {
      {"made_SN1.pdf", 0, 1},
      {"missing_SN1.pdf", 0, 0},
      {"made_SN1.pdf", 5, 0},
      {"made_SN1.pdf", 0, 1, "tools/rptgen.bat"},  // a script, not executable itself: run with sh
  };
  WriteDeviceLogOf("logs/SYS77", "DEV1");
  PendingSystem pending = SystemOfOneDevice("logs/SYS77", "DEV1");
  size_t ended = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.generator + " " + c.names + " " + std::to_string(c.code));
    WriteFile("config/hosts.ini", "[PROGRAMS]\nREPORT_GENERATOR = \"" + c.generator + "\"\n");
    // hosts.ini is rewritten per case and reloaded, so each run uses that case's generator.
    LoadHosts();
    // The script prints a line, then the report path it claims to have written, then exits with
    // the case's code.
    WriteFile(c.generator, "#!/bin/sh\necho 'writing report'\necho \"" + server_ + "/" + c.names + "\"\nexit " +
                               std::to_string(c.code) + "\n");
    ASSERT_EQ(::chmod(c.generator.c_str(), c.generator == "tools/rptgen_stub" ? 0755 : 0644), 0);
    // value_or(-1) gives a base when the counter has no value yet.
    const double before = MetricValue(kWritten).value_or(-1);
    ASSERT_TRUE(GenerateSystemReport(pending));
    ++ended;
    // The run is not awaited, so the test waits up to 30000 ms until the log holds one end line
    // per run so far. Counting both heads together keeps an earlier run's line from satisfying a
    // later wait.
    ASSERT_TRUE(WaitUntil(
        [&] {
          std::string log = Log();
          size_t lines = 0;
          for (const char* head : {"Report generator wrote ", "Report generator ended with "}) {
            for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) ++lines;
          }
          return lines == ended;
        },
        30000));
    // Only exit code 0 with the named PDF present counts: the missing PDF and exit code 5 both add
    // 0.
    EXPECT_EQ(MetricValue(kWritten), before + c.counted);
  }
  // After the tracker stops and joins, a new run is no longer counted, but its child must still be
  // reaped, so ChildList must empty within 30 s.
  ReportGeneratorRuns().RequestStop();
  ASSERT_TRUE(ReportGeneratorRuns().Join(std::chrono::seconds(10)));
  ASSERT_TRUE(GenerateSystemReport(pending));
  EXPECT_TRUE(WaitUntil([] { return ChildList().empty(); }, 30000)) << ChildList();
}

TEST_F(GenerationTest, ResultsGoIntoTheSystemDocumentsEvenWithoutAutomaticReports) {
  // Automatic reports are off here, yet the system documents and the microphone result must still
  // be written.
  UpdateProductSettings([](ProductSettings& s) { s.report_on_completion = 0; });
  WriteDeviceLogOf("logs/SYS77", "DEV1");
  PendingSystem pending = SystemOfOneDevice("logs/SYS77", "DEV1");
  pending.mic = "PASS";
  // mic_given marks that mic carries a result to store in the system XML.
  pending.mic_given = true;
  ASSERT_TRUE(GenerateSystemReport(pending));
  for (const std::string& path : {server_ + "/logs/SYS77/sysinfo_SYS77.xml", server_ + "/logs/SYS77/erpsys_SYS77.xml",
                                  MakorFolder() + "/makor_SYS77.xml"}) {
    EXPECT_TRUE(fs::Exists(path)) << path;
  }
  TestingStatus testing;
  LoadTestingStatus(ReadFile("logs/SYS77/sysinfo_SYS77.xml"), testing);
  EXPECT_EQ(testing.microphone.result, "PASS");
  EXPECT_NE(Log().find("Database upload is not available on this server; skipped for SN SYS77\n"), std::string::npos);
  // Nothing was started: the generator runs only from GenerateSystemReport itself.
  EXPECT_EQ(Log().find("AutoGenerate report"), std::string::npos);
}

// Refused inputs include folders that step outside the server tree, absolute Unix or drive-letter
// folders, and device names with "..", a backslash, a quote or "&". None may write a file or start
// the generator.
TEST_F(GenerationTest, HostileFoldersAndDeviceNamesAreRefusedAndNothingIsWritten) {
  WriteDeviceLogOf("logs/SYS77", "DEV1");
  WriteDeviceLogOf(folder_ + "/outside", "DEV1");
  struct Case {
    const char* folder;
    const char* device;
  } cases[] = {
      {"..\\outside", "DEV1"},
      {"logs/../../outside", "DEV1"},
      {"/tmp", "DEV1"},
      {"C:\\logs", "DEV1"},
      {"logs/SYS77", "../DEV1"},
      {"logs/SYS77", "sub\\DEV1"},
      {"logs/SYS77", "DEV1\" -template \"x"},
      {"logs/SYS77", "DEV1&reboot"},
  };
  for (const Case& c : cases) {
    PendingSystem pending = SystemOfOneDevice(c.folder, c.device);
    EXPECT_FALSE(GenerateSystemReport(pending)) << c.folder << " " << c.device;
  }
  EXPECT_NE(Log().find("Report for system SYS77 refused: folder \"..\\outside\""), std::string::npos);
  EXPECT_NE(Log().find("Report for system SYS77 refused: device name \"DEV1&reboot\""), std::string::npos);
  // Both folders still hold only the log written above, and no argv.txt shows the stub never ran.
  EXPECT_EQ(fs::ListSorted(folder_ + "/outside"), std::vector<std::string>{"DEV1.log"});
  EXPECT_EQ(fs::ListSorted(server_ + "/logs/SYS77"), std::vector<std::string>{"DEV1.log"});
  EXPECT_FALSE(fs::Exists(server_ + "/argv.txt"));
}

TEST_F(GenerationTest, LogsThatDoNotLoadPostANoticeAndStop) {
  // ScriptedConsole records the message boxes the call raises instead of showing them.
  ScriptedConsole console;
  PendingSystem pending;
  pending.serial = "SYS88";
  pending.folder = "logs/SYS88";
  pending.device_count = 2;
  pending.devices[0] = "NOLOG1";
  pending.devices[1] = "NOLOG2";
  // Neither device log exists, so the call fails before creating the system folder.
  EXPECT_FALSE(GenerateSystemReport(pending));
  const std::string text = "Problem loading 2 log file(s) for system SYS88\n";
  ASSERT_EQ(console.Boxes().size(), 1u);
  EXPECT_EQ(console.Boxes()[0].title, "Loading Problem");
  EXPECT_EQ(console.Boxes()[0].text, text);
  // The notice is a plain message, not a question, and its text is also written to the log.
  EXPECT_FALSE(console.Boxes()[0].question);
  EXPECT_NE(Log().find(text), std::string::npos);
  EXPECT_FALSE(fs::Exists(server_ + "/logs/SYS88"));
}

}  // namespace
