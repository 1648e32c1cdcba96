// The actions on the selected device: log deletion, stopping a slot, the newest report, and
// the panel's commands with their refusals.
#include <filesystem>

#include "chromebook/device_actions.h"
#include "console/chromebook_panel.h"
#include "reports/label_printing.h"
#include "reports/report_generation.h"
#include "endpoint_stand_ins.h"
#include "panel_fixture.h"

namespace {

using DeviceActionTest = PanelTest;

// An empty template list still gives the log folder "logs" inside the override folder.
TEST_F(DeviceActionTest, DeletingWhenOnlyTheSystemXmlExistsReportsTwoFailuresAndOneSuccess) {
  UseProfile("");
  Put(5, [](Slot& s) {
    s.record.serial_number = "NXABC";
    s.record.storage_serial = "../../config/HBServer";  // never leaves the log folder
  });
  // This file shares its base name with the storage serial but lies outside the log folder, and it
  // must survive. The serial's slashes become underscores, giving ".._.._config_HBServer", so the
  // path stays inside the folder.
  WriteFile("config/HBServer.xml", "keep");
  WriteFile("MERVO_override/logs/sysinfo_NXABC.xml", "<xml/>");
  // Answering yes to the confirmation lets the deletion run; DeleteDeviceLogs returns "" and
  // reports through a second box.
  console_.Answer(Answer::kYes);
  EXPECT_EQ(DeleteDeviceLogs(5), "");

  EXPECT_FALSE(std::filesystem::exists("MERVO_override/logs/sysinfo_NXABC.xml"));
  EXPECT_TRUE(std::filesystem::exists("config/HBServer.xml"));
  EXPECT_EQ(Get(5).status, "DELETED - Ready to rerun");
  std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Chromebook Log Deletion");
  EXPECT_NE(boxes[0].text.find("SN#: NXABC!"), std::string::npos);
  EXPECT_EQ(boxes[1].title, "Log Deletion");
  const std::string& text = boxes[1].text;
  // The report begins with its header, then numbered entries with backslash separators and CRLF
  // line ends. The .log and .xml named after the storage serial fail because they don't exist, and
  // the sysinfo file succeeds.
  EXPECT_EQ(text.rfind("Log Deletion for Chromebook SN# NXABC\r\n\r\n", 0), 0u) << text;
  const std::string folder = CurrentRunContext().log_folder;
  EXPECT_NE(text.find("1. " + folder + "\\.._.._config_HBServer.log\r\nDeletion failed! "), std::string::npos) << text;
  EXPECT_NE(text.find("2. " + folder + "\\.._.._config_HBServer.xml\r\nDeletion failed! "), std::string::npos) << text;
  EXPECT_NE(text.find("3. " + folder + "\\sysinfo_NXABC.xml\r\nDeletion successful!"), std::string::npos) << text;
}

// After a No, only the confirmation box appears and the file stays.
TEST_F(DeviceActionTest, AnswerNoDeletesNothing) {
  UseProfile("");
  Put(5, [](Slot& s) { s.record.serial_number = "NXABC"; });
  WriteFile("MERVO_override/logs/sysinfo_NXABC.xml", "<xml/>");
  console_.Answer(Answer::kNo);
  EXPECT_EQ(DeleteDeviceLogs(5), "");
  EXPECT_TRUE(std::filesystem::exists("MERVO_override/logs/sysinfo_NXABC.xml"));
  EXPECT_EQ(console_.Boxes().size(), 1u);
}

// The slot is in use with manual tests incomplete; a second stop straight after the first must not
// start a second end of run.
TEST_F(DeviceActionTest, StoppingASlotTwiceStartsItsEndOfRunOnce) {
  Put(9, [](Slot& s) {
    s.record.serial_number = "CB-STOP";
    s.manual_tests = "Incomplete";
    s.run_id = 91;
  });
  StopChromebookSlot(9);
  StopChromebookSlot(9);
  // Counts only this serial's calls, since the recorded list is shared by every test and is never
  // cleared.
  auto calls = [] {
    size_t n = 0;
    for (const CreateLogsCall& call : CreateLogsCalls()) n += call.serial == "CB-STOP";
    return n;
  };
  // The end of run finishes off the calling thread, so the test waits for one call and for in_use
  // to drop to 0. A third stop on the stopped slot still adds no call.
  ASSERT_TRUE(WaitUntil([&] { return calls() == 1 && Get(9).in_use == 0; }));
  EXPECT_EQ(Get(9).phase, kPhaseStopped);
  StopChromebookSlot(9);
  EXPECT_EQ(calls(), 1u);
}

TEST_F(DeviceActionTest, TheNewestReportOfTheSerialIsFound) {
  WriteFile("reports/Acme_NXABC_1.pdf", "old");
  WriteFile("reports/Acme_NXABC_2.pdf", "new");
  WriteFile("reports/Acme_OTHER_3.pdf", "other");
  // Makes _1 an hour older than _2 by write time. After _2 is deleted, _1 becomes the newest, and
  // the OTHER file never matches.
  std::filesystem::last_write_time("reports/Acme_NXABC_1.pdf",
                                   std::filesystem::last_write_time("reports/Acme_NXABC_2.pdf") - std::chrono::hours(1));
  EXPECT_EQ(FindNewestReport("reports", "NXABC"), folder_ + "/reports/Acme_NXABC_2.pdf");
  EXPECT_TRUE(DeleteNewestReport("reports", "NXABC"));
  EXPECT_EQ(FindNewestReport("reports", "NXABC"), folder_ + "/reports/Acme_NXABC_1.pdf");
  // An empty serial finds nothing.
  EXPECT_EQ(FindNewestReport("reports", ""), "");
}

TEST_F(DeviceActionTest, RefusedCommandsAnswerWithTheirBoxText) {
  UseProfile("");
  const std::string no_device = "You must first select a device before trying to use this button";
  for (const char* command : {"log", "report", "label", "delete", "sysinfo", "cosmetic", "userfields"}) {
    // Without a slot parameter or a selection, every button command answers with the no-device
    // text.
    EXPECT_EQ(RunChromebookPanelCommand(command, {}), no_device) << command;
  }
  Put(6, [](Slot& s) { s.record.storage_serial = "DISK6"; });
  // A storage serial with no log file under it gives kDeviceLogNotFound, not the no-device text.
  EXPECT_EQ(RunChromebookPanelCommand("log", {{"slot", "6"}}), kDeviceLogNotFound);
  // The panel's "set" refuses an out-of-range value with the same message that
  // ChromebookControls::Set gives.
  EXPECT_EQ(RunChromebookPanelCommand("set", {{"key", "MEMORY_PCNT"}, {"value", "0"}}),
            "Memtest (%) takes a value from 1 to 100.");
  // The list's choice is the slot the buttons act on; a second choice of it unselects.
  EXPECT_EQ(RunChromebookPanelCommand("set", {{"key", "list"}, {"value", "6"}}), "");
  // "run" acts on the slot chosen in the list, so it gets past the device check and stops at the
  // missing log.
  EXPECT_EQ(RunChromebookPanelCommand("run", {{"button", "log"}}), kDeviceLogNotFound);
  EXPECT_EQ(RunChromebookPanelCommand("select", {{"slot", "6"}}), "");
  // Once the selection is cleared, "log" with no slot falls back to the refusal.
  EXPECT_EQ(RunChromebookPanelCommand("log", {}), no_device);
}

// Because the log file exists, "label" queues exactly one job and shows no box.
TEST_F(DeviceActionTest, TheLabelOfAnExistingDeviceLogIsQueued) {
  UseProfile("");
  Put(6, [](Slot& s) { s.record.storage_serial = "DISK6"; });
  WriteFile("MERVO_override/logs/DISK6.log", "log");
  int before = PrintQueueCount();
  EXPECT_EQ(RunChromebookPanelCommand("label", {{"slot", "6"}}), "");
  EXPECT_EQ(PrintQueueCount(), before + 1);
  EXPECT_TRUE(console_.Boxes().empty());
}

// The header names the columns, with an unnamed first column for the marker ("*", "!"). The slot
// cell drops its ")" and padding and becomes the row key, and a status with spaces and parentheses
// stays one cell.
TEST(SlotListRows, HeaderColumnsCutTheRowsAndTheSlotNumbersKeyThem) {
  const std::vector<std::string> list = {
      "  SLOT   VENDOR            MODEL        SERIAL#        STATUS",
      "*  3)    Acer              C871         NXABC          Testing (Memory) 00:12",
      "!   12)  HP                G9           5CD1           Passed!",
  };
  std::vector<std::string> columns, keys;
  auto rows = SlotListRows(list, columns, keys);
  EXPECT_EQ(columns, (std::vector<std::string>{"", "SLOT", "VENDOR", "MODEL", "SERIAL#", "STATUS"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"3", "12"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"*", "3", "Acer", "C871", "NXABC", "Testing (Memory) 00:12"}));
  EXPECT_EQ(rows[1][1], "12");
  EXPECT_EQ(rows[1][5], "Passed!");
}

}  // namespace
