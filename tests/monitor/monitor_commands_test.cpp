// The monitor as the console drives it: layout commands, the view, slot changes and the
// version a page waits on.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/chromebook_sessions.h"
#include "monitor/monitor.h"
#include "monitor/monitor_view.h"
#include "monitor/view_presence.h"
#include "netboot/dhcp_server.h"
#include "platform/fs.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

class MonitorCommandsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Mode 0 is the PXE configuration and mode 1 is Chromebook mode, as the titles and relaunch
    // text below show.
    SetDhcpServerCount(1);
    DhcpServerConfig config;
    config.address = "10.100.1.1";
    GetDhcpServer(0).SetConfig(config);
    GetDhcpServer(0).Pool().Build({10, 100, 1, 1}, 255);
    GetMonitor().SetMode(0);
    GetMonitor().Clear();
    GetMonitor().SetStart("");
  }
  void TearDown() override {
    // The Chromebook test installs a lookup that captures its stack variables by reference; it
    // must be reset before they go out of scope.
    GetChromebookSessionHooks().lookup = nullptr;
    GetMonitor().Clear();
    SetDhcpServerCount(0);
    TempFolderTest::TearDown();
  }

  // A 4 × 5 group, so 20 slots numbered upward from the start address.
  std::string AddBench(const char* start = "10.100.1.20") {
    return RunMonitorCommand("addgroup", {{"rows", "4"}, {"columns", "5"}, {"label", "Bench"}, {"server", "10.100.1.1"},
                                          {"start", start}, {"width", "1600"}, {"name", "bench"}});
  }

  // changed = 1 marks the entry so that a change scan picks it up and then clears the flag again.
  void SetEntry(int index, int state) {
    GetDhcpServer(0).Pool().UpdateEntry(index, [state](DhcpClientEntry& e) {
      e.state = state;
      e.mac = {1, 2, 3, 4, 5, 6};
      e.model = "Latitude 5420";
      e.changed = 1;
    });
  }

  ScriptedConsole console_;
};

TEST_F(MonitorCommandsTest, AddGroupSavesTheLayoutAndShowsItsSlots) {
  ASSERT_EQ(AddBench(), "");
  EXPECT_NE(ReadFile("Layouts/bench.cfg").find("[SYSTEM_19]\r\n"), std::string::npos);
  EXPECT_NE(ReadFile("Layouts/layout.ini").find("LAYOUT   = \"bench.cfg\" \r\n"), std::string::npos);
  MonitorView view = CurrentMonitorView();
  EXPECT_EQ(view.layout, "bench.cfg");
  // The next start address moves past the 20 slots: .20 + 20 = .40.
  EXPECT_EQ(view.start, "10.100.1.40");
  EXPECT_EQ(view.layouts, std::vector<std::string>{"bench.cfg"});
  ASSERT_EQ(view.groups.size(), 1u);
  EXPECT_EQ(view.groups[0].server, "10.100.1.1");
  ASSERT_EQ(view.slots.size(), 20u);
  EXPECT_EQ(view.slots[0].ip, "10.100.1.20");
  EXPECT_EQ(view.slots[0].state, 0);
  EXPECT_EQ(view.slots[0].image, "NO_CONNECTION");
  EXPECT_EQ(view.slots[0].line2, "10.100.1.20");
  // No DHCP autostart is set in this fixture, so the title reports no active DHCP.
  EXPECT_EQ(view.title, "ZPX System Monitor ... NO ACTIVE DHCP!!!");
}

TEST_F(MonitorCommandsTest, RefusedGroupShowsTheBoxAndChangesNothing) {
  // From .240, 20 slots would end at .259, past .255, so the group is refused.
  EXPECT_EQ(AddBench("10.100.1.240"), "Starting IP Address would exceed allowable range for desired number of systems.");
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Unable to create layout!");
  EXPECT_FALSE(fs::Exists("Layouts/bench.cfg"));
  EXPECT_TRUE(CurrentMonitorView().slots.empty());
}

TEST_F(MonitorCommandsTest, ChangedEntryMovesItsSlotAndTheVersion) {
  ASSERT_EQ(AddBench(), "");
  MonitorView before = CurrentMonitorView();
  uint64_t seen = before.version;
  // The scan runs on another thread while the test blocks in WaitForMonitorChange, which returns
  // once the version differs from seen or after 10000 ms.
  std::thread scan([] {
    GetDhcpServer(0).Pool().UpdateEntry(21, [](DhcpClientEntry& e) {
      e.state = kEntryPxe;
      e.mac = {1, 2, 3, 4, 5, 6};
      e.changed = 1;
    });
    GetMonitor().ChangeScan();
  });
  uint64_t now = WaitForMonitorChange(seen, 10000);
  scan.join();
  EXPECT_NE(now, seen);
  MonitorView after = CurrentMonitorView();
  EXPECT_EQ(after.slots[1].state, 1);
  EXPECT_EQ(after.slots[1].image, "WAITING");
  // Only the changed slot gets a new version; slot 0 and the layout version stay as they were.
  EXPECT_GT(after.slots[1].version, seen);
  EXPECT_EQ(after.slots[0].version, before.slots[0].version);
  EXPECT_EQ(after.layout_version, before.layout_version);
  DhcpClientEntry entry;
  GetDhcpServer(0).Pool().CopyEntry(21, entry);
  // The change scan clears the entry's changed flag.
  EXPECT_EQ(entry.changed, 0);
}

TEST_F(MonitorCommandsTest, NotificationByAddressRecomputesThatSlot) {
  ASSERT_EQ(AddBench(), "");
  SetEntry(25, kEntryLinkRunning);
  // Recomputes only the slot whose address is .25, which is slot 5; slot 6 next to it stays at
  // state 0.
  GetMonitor().RecomputeAddress("10.100.1.25");
  MonitorView view = CurrentMonitorView();
  EXPECT_EQ(view.slots[5].state, 5);
  EXPECT_EQ(view.slots[5].line1, "Latitude 5420");
  EXPECT_EQ(view.slots[6].state, 0);
}

TEST_F(MonitorCommandsTest, LoadSaveAndDelete) {
  ASSERT_EQ(AddBench(), "");
  // Saving under a new name makes that file the current layout.
  ASSERT_EQ(RunMonitorCommand("save", {{"name", "copy.CFG"}}), "");
  EXPECT_TRUE(fs::Exists("Layouts/copy.CFG"));
  EXPECT_EQ(CurrentMonitorView().layout, "copy.CFG");
  ASSERT_EQ(RunMonitorCommand("load", {{"name", "bench.cfg"}}), "");
  EXPECT_EQ(CurrentMonitorView().layout, "bench.cfg");
  // Names with parent steps, absolute paths or backslash steps are refused by load, save and
  // delete alike, and the current layout stays as it was.
  for (const char* bad : {"../bench.cfg", "/tmp/x.cfg", "a\\..\\..\\b"}) {
    EXPECT_NE(RunMonitorCommand("load", {{"name", bad}}), "") << bad;
    EXPECT_NE(RunMonitorCommand("save", {{"name", bad}}), "") << bad;
    EXPECT_NE(RunMonitorCommand("delete", {{"name", bad}}), "") << bad;
  }
  EXPECT_EQ(CurrentMonitorView().layout, "bench.cfg");

  // Delete asks first; answering No keeps the file, yet the command itself still returns success.
  console_.Answer(Answer::kNo);
  ASSERT_EQ(RunMonitorCommand("delete", {{"name", "copy.CFG"}}), "");
  EXPECT_TRUE(fs::Exists("Layouts/copy.CFG"));
  console_.Answer(Answer::kYes);
  ASSERT_EQ(RunMonitorCommand("delete", {{"name", "copy.CFG"}}), "");
  EXPECT_FALSE(fs::Exists("Layouts/copy.CFG"));
  EXPECT_EQ(console_.Boxes().back().text, "Do you want to delete the following layout: copy.CFG ?");
  EXPECT_EQ(console_.Boxes().back().title, "Delete Layout?");
}

TEST_F(MonitorCommandsTest, OpeningNeedsDhcpAndAsksBeforeSwitchingModes) {
  UpdateNetbootGlobals([](NetbootGlobals& g) { g.autostart = kNetbootTftpOnly; });
  // A TFTP-only autostart has no DHCP, so opening the monitor is refused with the "DHCP needed"
  // box.
  EXPECT_NE(RunMonitorCommand("open", {{"mode", "0"}}), "");
  EXPECT_EQ(console_.Boxes().back().title, "DHCP needed");
  UpdateNetbootGlobals([](NetbootGlobals& g) { g.autostart = kNetbootDhcpTftp; });
  ASSERT_EQ(RunMonitorCommand("open", {{"mode", "0"}}), "");
  // With a page present, opening in another mode asks to relaunch; answering No leaves the mode at
  // 0.
  MonitorPresence().Enter();
  console_.Answer(Answer::kNo);
  ASSERT_EQ(RunMonitorCommand("open", {{"mode", "1"}}), "");
  EXPECT_EQ(console_.Boxes().back().title, "Relaunch Layout?");
  EXPECT_EQ(console_.Boxes().back().text,
            "Panorel System Monitor is already open in the PXE Mode configuration.\r\n\r\nWould you like to close "
            "that configuration and relaunch in Chromebook Mode?");
  EXPECT_EQ(CurrentMonitorView().mode, 0);
  console_.Answer(Answer::kYes);
  ASSERT_EQ(RunMonitorCommand("open", {{"mode", "1"}}), "");
  MonitorView view = CurrentMonitorView();
  EXPECT_EQ(view.mode, 1);
  EXPECT_EQ(view.title, "ZPX System Monitor .... Chromebook Mode");
  MonitorPresence().Leave();
  // Restores the autostart so that later tests start with netboot disabled.
  UpdateNetbootGlobals([](NetbootGlobals& g) { g.autostart = kNetbootDisabled; });
}

TEST_F(MonitorCommandsTest, ChromebookModeShowsTheRunOfEachAddress) {
  std::map<std::string, ChromebookSession> runs;
  // Guards runs, since the installed lookup reads it while set_run writes it.
  std::mutex runs_mutex;
  GetChromebookSessionHooks().lookup = [&](const std::string& address) -> std::optional<ChromebookSession> {
    std::lock_guard<std::mutex> lock(runs_mutex);
    auto it = runs.find(address);
    if (it == runs.end()) return std::nullopt;
    return it->second;
  };
  auto set_run = [&](const std::string& address, const std::string& chassis, const std::string& status) {
    std::lock_guard<std::mutex> lock(runs_mutex);
    runs[address] = ChromebookSession{address, true, "Acme", "Spinbook 14", "5CD1234XYZ", "", status, chassis};
  };
  GetMonitor().SetMode(1);
  // In Chromebook mode a three-part server prefix is accepted, and the layout is saved under
  // Layouts/Chromebook.
  ASSERT_EQ(RunMonitorCommand("addgroup", {{"rows", "4"}, {"columns", "5"}, {"label", "Carts"}, {"server", "10.100.1"},
                                           {"start", "10.100.1.20"}, {"width", "1600"}, {"name", "bench"}}),
            "");
  EXPECT_NE(ReadFile("Layouts/Chromebook/bench.cfg").find("[SYSTEM_19]\r\n"), std::string::npos);
  set_run("10.100.1.20", "Chromebook Tablet", "Collecting Data (VPD)");
  set_run("10.100.1.22", "Chromebook Convertible", "Battery Test");
  // .99 is outside the 20 bench addresses, so no slot shows it.
  set_run("10.100.1.99", "Chromebook", "not on the bench");
  // A DHCP entry of a bench address is not what Chromebook mode shows.
  SetEntry(21, 2);
  const uint64_t before = CurrentMonitorView().version;
  GetMonitor().ChromebookSessionsChanged();
  MonitorView view = CurrentMonitorView();
  // ChromebookSessionsChanged is what moves the view version in this mode.
  EXPECT_GT(view.version, before);
  ASSERT_EQ(view.slots.size(), 20u);
  EXPECT_EQ(view.slots[0].image, "CHROMEBOOK_TABLET_DARK");
  EXPECT_EQ(view.slots[0].line1, "Spinbook 14");
  EXPECT_EQ(view.slots[0].line2, "10.100.1.20");
  EXPECT_EQ(view.slots[0].progress, "Collecting Data (VPD)");
  // Slot 1 has a DHCP entry from SetEntry, but no run, so it shows no connection and no progress.
  EXPECT_EQ(view.slots[1].image, "NO_CONNECTION");
  EXPECT_EQ(view.slots[1].progress, "");
  EXPECT_EQ(view.slots[2].image, "CHROMEBOOK_CONVERTIBLE_DARK");
  EXPECT_EQ(view.slots[2].progress, "Battery Test");

  // A run that moves on moves its slot; the change scan of the DHCP servers leaves it be.
  set_run("10.100.1.22", "Chromebook Convertible", "Storage Test");
  // The DHCP change scan leaves Chromebook slots alone; only the sessions change updates slot 2.
  GetMonitor().ChangeScan();
  EXPECT_EQ(CurrentMonitorView().slots[2].progress, "Battery Test");
  GetMonitor().ChromebookSessionsChanged();
  view = CurrentMonitorView();
  EXPECT_EQ(view.slots[2].progress, "Storage Test");
  // Slot 2 was recomputed last, so its version is above slot 0's.
  EXPECT_GT(view.slots[2].version, view.slots[0].version);

}

TEST_F(MonitorCommandsTest, LayoutIniReopensTheLayout) {
  ASSERT_EQ(AddBench(), "");
  // AddBench wrote layout.ini, so Clear reopens bench.cfg and its 20 slots instead of leaving the
  // view empty.
  GetMonitor().Clear();
  EXPECT_EQ(CurrentMonitorView().slots.size(), 20u);
}

TEST_F(MonitorCommandsTest, SlotEditsScaleAndLines) {
  ASSERT_EQ(AddBench(), "");
  // .21 already belongs to slot 1, so the change is refused, a box is shown and the old address is
  // kept.
  EXPECT_EQ(RunMonitorCommand("slot", {{"slot", "0"}, {"ip", "10.100.1.21"}}),
            "Duplicate IP Address Detected!  Reverting to previous value.");
  EXPECT_EQ(console_.Boxes().back().title, "Invalid IP Address");
  EXPECT_EQ(CurrentMonitorView().slots[0].ip, "10.100.1.20");
  ASSERT_EQ(RunMonitorCommand("slot", {{"slot", "0"}, {"ip", "10.100.1.60"}, {"alias", "front"}}), "");
  ASSERT_EQ(RunMonitorCommand("line", {{"id", "10427"}}), "");
  MonitorView view = CurrentMonitorView();
  EXPECT_EQ(view.slots[0].ip, "10.100.1.60");
  EXPECT_EQ(view.slots[0].line2, "front");
  EXPECT_EQ(view.line2, 10427);
  ASSERT_EQ(RunMonitorCommand("scale", {{"factor", "50"}}), "");
  view = CurrentMonitorView();
  EXPECT_EQ(view.scale, 50);
  // At scale 50 the slot width becomes 60, and the scale and both line settings are saved into the
  // layout file.
  EXPECT_EQ(view.slots[0].width, 60);
  EXPECT_NE(ReadFile("Layouts/bench.cfg").find("SCALE = 50\r\nLINE1 = 10420\r\nLINE2 = 10427\r\n"), std::string::npos);
}

}  // namespace
