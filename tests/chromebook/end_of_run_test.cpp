// The end of a run: a device log that verifies, a system XML that parses and reads back, the
// report generator called with its argument list, and the previous-run check on that XML.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "chromebook/end_of_run.h"
#include "chromebook/post_parser.h"
#include "foundation/hosts.h"
#include "platform/process.h"
#include "reports/system_xml.h"
#include "reports/verify_log_command.h"
#include "support/temp_folder.h"

namespace {

// Fixture for one finished device. It writes a hosts.ini whose REPORT_GENERATOR is a shell stub
// that records its own arguments, builds a RunContext rooted under MERVO_override in the temp
// folder, and fills the slot with a passing Chromebook record. Each test then only changes what it
// needs.
class EndOfRun : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("config/hosts.ini", "[PROGRAMS]\nREPORT_GENERATOR = \"tools/rptgen_stub\"\n");
    // The stub prints each argument on a line of its own into argv.txt in the temp folder, so a
    // test can compare the exact argument list and its order.
    WriteFile("tools/rptgen_stub", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + folder_ + "/argv.txt\"\n");
    ::chmod((folder_ + "/tools/rptgen_stub").c_str(), 0755);
    // Hosts are loaded only after both files exist, so the generator path is read from this
    // hosts.ini.
    LoadHosts();
    ctx_.server_folder = folder_;
    ctx_.override_folder = folder_ + "/MERVO_override";
    ctx_.log_folder = ctx_.override_folder + "/logs/Chromebook";
    ctx_.report_folder = ctx_.override_folder + "/reports/2025";
    ctx_.profile.autogenerate_template = "chromebook.tpl";
    ctx_.profile.report_on_completion = 1;
    ctx_.profile.user_fields = {{"<PROMPT1:Job>", "Job"}};
    ctx_.settings.battery_pcnt = 1;
    // With start_tick 0 the run lasts 3723000 ticks; the previous-run check reads it back as
    // 01:02:03 (3723 s = 1 h 2 min 3 s).
    ctx_.tick = [] { return int64_t{3723000}; };
    slot_.start_date = "03/14/2025";
    slot_.start_time = "09:26:53";
    slot_.start_tick = 0;
    slot_.status = "Passed!";
    DeviceRecord& r = slot_.record;
    r.serial_number = "5CD1234XYZ";
    r.manufacturer = "Dell";
    r.model = "Chromebook 11 Model 3180";
    r.product_name = "Kefka";
    r.cpu_vendor = "Intel";
    r.cpu_model_name = "Intel(R) Celeron(R) CPU N3060 @ 1.60GHz";
    r.cpu_cores = "2";
    r.memory_total = "3.69 GB";
    r.memory_modules = {{"Channel-0-DIMM-0", "LPDDR3", "1600 MT/s", "Hynix", "H9CCNNN8GTMLAR", "2048 MB", 2048}};
    r.battery_manufacturer = "SMP";
    r.battery_model = "0WKRJ29";
    r.battery_present = "YES";
    r.battery_design_charge = "5000000";
    r.battery_full_charge = "4800000";
    r.battery_health = 96;
    r.battery_health_known = true;
    // Read back in the drain details as "0.62%", with "max 1%" taken from settings.battery_pcnt.
    r.battery_drain = 0.625;
    r.battery_drain_result = "PASS";
    r.battery_drain_duration = "01:00";
    r.storage_kind = "MMC";
    r.storage_manufacturer = "Samsung";
    r.storage_model = "DA4064";
    // The slash in this serial must not reach the file name: the log is expected as
    // ".._1A2B3C4D.log" in the log folder.
    r.storage_serial = "../1A2B3C4D";
    r.storage_capacity = "64 GB";
    r.disk_read = "PASS";
    r.cpu_stress = "PASS";
    r.memory_test_result = "PASS";
    r.memory_test_amount = "2145220K";
    r.kb = "PASS";
    // The angle brackets in this answer come back as underscores ("Scratched _light_") once the
    // XML is written and reloaded.
    r.condition_answers = {{"Lid & Cover", 2, "Scratched <light>"}};
    r.user_field_values = {"J-77"};
    slot_.condition_grade = "B";
  }

  RunContext ctx_;
  Slot slot_;
};

TEST_F(EndOfRun, WritesAVerifiedLogAWellFormedXmlAndRunsTheReportGenerator) {
  Chromebook_CreateLogs(slot_, 2, ctx_);
  std::string log_path = ctx_.log_folder + "/.._1A2B3C4D.log";
  std::string xml_path = ctx_.log_folder + "/sysinfo_5CD1234XYZ.xml";
  const char* argv[] = {"hbserver", "verify-log", log_path.c_str()};
  // verify-log runs in-process with a hand-built argv; exit code 0 means the log just written
  // passed verification.
  EXPECT_EQ(RunVerifyLog(3, const_cast<char**>(argv)), 0);

  // minidom raises on malformed XML, so python exits nonzero if the system XML is not well formed;
  // the process gets 30000 as its limit.
  SpawnResult parsed = RunProcess({"python3", "-c", "import sys, xml.dom.minidom as m; m.parse(sys.argv[1])", xml_path}, 30000);
  EXPECT_EQ(parsed.exit_code, 0);
  std::string xml = ReadFile("MERVO_override/logs/Chromebook/sysinfo_5CD1234XYZ.xml");
  report_system_struct sys;
  ReadSystemXml(xml, sys);
  EXPECT_EQ(sys.serial_number, "5CD1234XYZ");
  EXPECT_EQ(sys.manufacturer, "Dell");
  // The XML's product name comes from the record's model, not from its product_name.
  EXPECT_EQ(sys.product_name, "Chromebook 11 Model 3180");
  // The vendor, "(R)" marks and the word "CPU" are dropped from the raw CPU model name.
  EXPECT_EQ(sys.processor, "Celeron N3060 @ 1.60GHz");
  EXPECT_EQ(sys.memory, "3.69 GB");
  ASSERT_EQ(sys.user_fields.size(), 1u);
  EXPECT_EQ(sys.user_fields[0].value, "J-77");
  EXPECT_EQ(sys.processor_count, 1);
  EXPECT_EQ(sys.memory_count, 1);
  ASSERT_EQ(sys.batteries.size(), 1u);
  EXPECT_EQ(sys.batteries[0].health, 96);
  EXPECT_EQ(sys.batteries[0].discharge_result, "PASS");
  TestingStatus t;
  ASSERT_EQ(LoadTestingStatus(xml, t), 1);
  EXPECT_EQ(t.cosmetic_grade, "B");
  EXPECT_EQ(t.functional_grade, "F3");  // the profile's FUNCTIONAL_GRADE by default
  EXPECT_EQ(t.storage.result, "PASS");
  EXPECT_EQ(t.cpu.result, "PASS");
  EXPECT_EQ(t.cpu.details, "2 cores");
  EXPECT_EQ(t.battery_drain.details, "Drain of 0.62% (max 1%) after 01:00");
  ASSERT_EQ(t.condition.size(), 1u);
  EXPECT_EQ(t.condition[0].value, "Scratched _light_");

  // The generator's exact arguments in order: PDF report, the log, the report folder, and the
  // template resolved under ReportTemplates in the server folder.
  EXPECT_EQ(ReadFile("argv.txt"), "-reportpdf\n-log\n" + log_path + "\n-destrptdir\n" + ctx_.report_folder +
                                      "\n-template\n" + folder_ + "/ReportTemplates/chromebook.tpl\n");

  // The lookup reads the system XML this run wrote, so it finds a passed run with the duration
  // derived from the tick.
  std::optional<PreviousRun> previous = FindPreviousRun("5CD1234XYZ", ctx_);
  ASSERT_TRUE(previous.has_value());
  EXPECT_FALSE(previous->failed);
  EXPECT_EQ(previous->duration, "01:02:03");
}

// Files named for an empty and for a one-underscore serial exist and say Failed!. None of the
// blank or placeholder serials may match them or any other file.
TEST_F(EndOfRun, NoPreviousRunForEmptyOrPlaceholderSerials) {
  WriteFile("MERVO_override/logs/Chromebook/sysinfo_.xml", "<Run_Result>Failed!</Run_Result>");
  WriteFile("MERVO_override/logs/Chromebook/sysinfo__.xml", "<Run_Result>Failed!</Run_Result>");
  for (const char* serial : {"", "  ", "Not Specified", "0000000000", "To Be Filled By O.E.M."}) {
    EXPECT_FALSE(FindPreviousRun(serial, ctx_).has_value()) << serial;
  }
  EXPECT_FALSE(FindPreviousRun("NEVERRUN1", ctx_).has_value());
}

// The generator path points at a file that does not exist; log creation must still finish, call
// the label step and write a failed result.
TEST_F(EndOfRun, AMissingReportGeneratorIsSkippedAndTheStepsRun) {
  WriteFile("config/hosts.ini", "[PROGRAMS]\nREPORT_GENERATOR = \"tools/none\"\n");
  LoadHosts();
  std::string labelled;
  // print_label is shared state returned by ChromebookEndOfRunSteps(); it is cleared again below
  // so no later test calls a lambda holding a reference to this local.
  ChromebookEndOfRunSteps().print_label = [&](const report_system_struct& sys, const std::string&) {
    labelled = sys.serial_number;
  };
  slot_.failed = 1;
  slot_.failure_text = "Enrollment Failure!";
  Chromebook_CreateLogs(slot_, 2, ctx_);
  ChromebookEndOfRunSteps().print_label = nullptr;
  EXPECT_EQ(labelled, "5CD1234XYZ");
  std::optional<PreviousRun> previous = FindPreviousRun("5CD1234XYZ", ctx_);
  ASSERT_TRUE(previous.has_value());
  EXPECT_TRUE(previous->failed);
  EXPECT_EQ(previous->failure_text, "Enrollment Failure!");
}

}  // namespace
