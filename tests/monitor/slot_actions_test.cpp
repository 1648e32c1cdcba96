// Snapshots into slots, the remote viewer's command line, the report look-ups, the marker
// files and the announcement log text.
#include <gtest/gtest.h>

#include <sys/stat.h>


#include "foundation/hosts.h"
#include "foundation/log.h"
#include "foundation/path_template.h"
#include "monitor/broadcast_listener.h"
#include "monitor/marker_thread.h"
#include "monitor/monitor.h"
#include "monitor/monitor_view.h"
#include "monitor/slot_actions.h"
#include "monitor/snapshot_store.h"
#include "monitor/view_presence.h"
#include "netboot/dhcp_server.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "support/bitmap_header.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

TEST(SnapshotBmp, FileHeaderAndExactlyTheRows) {
  // A width of 2, a negative height of 2 and 24 bits. Each row is 2 × 3 = 6 bytes padded to 8, so
  // 16 bytes of pixels are needed and the 4 extra bytes are dropped.
  const std::string header = BitmapHeader(2, -2, 24);
  const std::string bmp = EncodeSnapshotBmp(header, std::string(20, 'p'));  // 16 needed, 4 extra
  // 14-byte file header, 40-byte info header and 16 pixel bytes; byte 2 holds the file size of 70
  // and byte 10 the pixel offset 14 + 40 = 54.
  ASSERT_EQ(bmp.size(), 14u + 40u + 16u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bmp[2]), 70);
  EXPECT_EQ(static_cast<unsigned char>(bmp[10]), 54);
  EXPECT_EQ(bmp.substr(14, 40), header);
  // 4 pixels × 2 bytes fill an 8-byte row exactly, and 2 rows give 16 bytes, so the size is again
  // 70.
  EXPECT_EQ(EncodeSnapshotBmp(BitmapHeader(4, 2, 16), std::string(16, 'p')).size(), 70u);
  // 15 bytes is less than the 16 that two 24-bit rows need, so no bitmap is produced; the same
  // holds for an empty header.
  EXPECT_EQ(EncodeSnapshotBmp(BitmapHeader(2, 2, 24), std::string(15, 'p')), "");
  EXPECT_EQ(EncodeSnapshotBmp("", ""), "");
}

TEST(RemoteViewArguments, ScaleRule) {
  struct Case {
    int width, limit;
    std::vector<std::string> want;
  } cases[] = {
      {2560, 1280, {"-scale=50", "10.0.0.5"}},
      {1920, 1920, {"-scale=100", "10.0.0.5"}},
      {1920, 1280, {"-scale=65", "10.0.0.5"}},
      {100000, 400, {"-scale=5", "10.0.0.5"}},
      {0, 1280, {"10.0.0.5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoteViewArguments("10.0.0.5", c.width, c.limit), c.want) << c.width;
}

TEST(SwitchSummaryLine, ManagedAndUnmanaged) {
  SwitchRecord managed;
  managed.ip_text = "10.100.1.2";
  managed.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  managed.mmib = "GS108T.mmib";
  managed.model = "Netgear GS108T";
  managed.first_client_index = 20;
  managed.client_ports = 8;
  // Eight client ports from index 20 give the range .20 to .27 under the server's first three
  // parts. The MIB name is shown without its extension.
  EXPECT_EQ(SwitchSummaryLine(managed, {10, 100, 1, 1}, true),
            "UP     10.100.1.2     00:1A:2B:3C:4D:5E    GS108T                     Netgear GS108T               "
            "10.100.1.20-10.100.1.27\n");
  SwitchRecord unmanaged;
  unmanaged.ip_text = "10.100.1.3";
  // An unmanaged switch given false shows DOWN, a zero MAC, placeholder names and an open range.
  EXPECT_EQ(SwitchSummaryLine(unmanaged, {10, 100, 1, 1}, false),
            "DOWN   10.100.1.3     00:00:00:00:00:00    Unmanaged                  Unknown switch model         "
            "10.100.x.x\n");
}

TEST(AnnouncementLogText, CutAndCleaned) {
  EXPECT_EQ(AnnouncementLogText("bench 3 ready", 13), "bench 3 ready\n");
  // ESC, CR and LF each become '.', while '%' passes through unchanged.
  EXPECT_EQ(AnnouncementLogText("a\x1b[2Jb\r\n%s%n", 12), "a.[2Jb..%s%n\n");
  // Text stops at the first NUL even when the given length is longer.
  EXPECT_EQ(AnnouncementLogText("ab\0cd", 5), "ab\n");
  // A long text is cut to 127 characters before the newline.
  EXPECT_EQ(AnnouncementLogText(std::string(200, 'x').c_str(), 200), std::string(127, 'x') + "\n");
}

class SlotActionsTest : public TempFolderTest {
 protected:
  // Entries 20 and 21 get a MAC and PXE state, then a 1 × 2 group covers .20 and .21. The log is
  // reset so that the snapshot test can search it.
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetLogFirstWrite();
    SetDhcpServerCount(1);
    DhcpServerConfig config;
    config.address = "10.100.1.1";
    GetDhcpServer(0).SetConfig(config);
    GetDhcpServer(0).Pool().Build({10, 100, 1, 1}, 255);
    for (int index : {20, 21}) {
      GetDhcpServer(0).Pool().UpdateEntry(index, [index](DhcpClientEntry& e) {
        e.mac = {2, 0, 0, 0, 0, static_cast<uint8_t>(index)};
        e.state = kEntryPxe;
      });
    }
    GetMonitor().SetMode(0);
    GetMonitor().Clear();
    ASSERT_EQ(RunMonitorCommand("addgroup", {{"rows", "1"}, {"columns", "2"}, {"server", "10.100.1.1"},
                                             {"start", "10.100.1.20"}, {"name", "bench"}}),
              "");
  }
  void TearDown() override {
    GetMonitor().Clear();
    SetDhcpServerCount(0);
    TempFolderTest::TearDown();
  }

  SnapshotUpdate Snapshot(const std::string& header, size_t pixels) {
    SnapshotUpdate u;
    u.address = "10.100.1.20";
    u.first_text = "SN-123";
    u.second_text = "Latitude 5420";
    // The width that the remote viewer test uses, as its call at 623 notes.
    u.first_number = 1920;
    u.picture_header = header;
    u.pixels = std::string(pixels, 'p');
    return u;
  }

  ScriptedConsole console_;
};

TEST_F(SlotActionsTest, SnapshotFillsTheEntryAndAPictureOnlyWhenItFits) {
  // 2 × 2 pixels at 32 bits need 2 rows of 8 bytes, exactly the 16 sent, so the picture is stored.
  StoreSnapshot(Snapshot(BitmapHeader(2, 2, 32), 16));
  MonitorView view = CurrentMonitorView();
  EXPECT_EQ(view.slots[0].state, 5);
  EXPECT_EQ(view.slots[0].image, "THUMBNAIL");
  EXPECT_EQ(view.slots[0].line1, "Latitude 5420");
  std::string type;
  std::shared_ptr<const std::string> first = MonitorThumbnail("10.100.1.20", type);
  ASSERT_TRUE(first);
  EXPECT_EQ(type, "image/bmp");
  EXPECT_EQ(first->size(), 14u + 40u + 16u);
  DhcpClientEntry e;
  GetDhcpServer(0).Pool().CopyEntry(20, e);
  EXPECT_EQ(e.serial_number, "SN-123");
  // The snapshot writes the serial back into the DHCP entry and moves it to the reporting state.
  EXPECT_EQ(e.state, kEntryLinkReporting);

  // A header that claims more rows than were sent keeps the old picture and logs one line.
  const uint64_t version = view.slots[0].version;
  // 200 rows of 8 bytes would need 1600 bytes, but only 16 were sent.
  StoreSnapshot(Snapshot(BitmapHeader(2, 200, 32), 16));
  EXPECT_EQ(MonitorThumbnail("10.100.1.20", type), first);
  std::string log;
  fs::ReadFile(kLogPath, log);
  EXPECT_NE(log.find("Snapshot of 10.100.1.20 has no usable picture"), std::string::npos);
  EXPECT_EQ(CurrentMonitorView().slots[0].version, version);
  // .21 never sent a snapshot, so it has no thumbnail.
  EXPECT_FALSE(MonitorThumbnail("10.100.1.21", type));
}

TEST_F(SlotActionsTest, ReportsOfThePreviousMonthAreFound) {
  StoreSnapshot(Snapshot("", 0));
  // Moves the template date one month back so that the report folder is the previous month's.
  SetTemplateDate(-1, 0);
  const std::string previous = ExpandTemplate("reports\\<YEAR>\\<MONTH_STR>");
  // The file name uses the serial in lowercase, yet the report command still finds it for serial
  // SN-123.
  WriteFile(fs::Resolve(previous) + "/Report_sn-123_x.pdf", "%PDF");
  EXPECT_EQ(RunMonitorCommand("report", {{"ip", "10.100.1.20"}, {"type", "pdf"}}), "");
  ASSERT_EQ(console_.Documents().size(), 1u);
  EXPECT_NE(console_.Documents()[0].find("Report_sn-123_x.pdf"), std::string::npos);
  EXPECT_EQ(RunMonitorCommand("report", {{"ip", "10.100.1.20"}, {"type", "csv"}}), "Unable to locate System Report!");
  EXPECT_EQ(console_.Boxes().back().title, "File Not Found");
  EXPECT_EQ(RunMonitorCommand("info", {{"ip", "10.100.1.20"}}), "Unable to locate System XML!");
}

TEST_F(SlotActionsTest, RemoteViewStartsTheConfiguredViewer) {
  WriteFile("config/hosts.ini", "[PROGRAMS]\r\nVNC_VIEWER = \"" + folder_ + "/viewer.sh\"\r\n");
  // The viewer script writes its arguments next to itself, so the test can read the command line
  // it was given.
  WriteFile("viewer.sh", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/viewer.args\"\n");
  ::chmod("viewer.sh", 0755);
  LoadHosts();
  StoreSnapshot(Snapshot("", 0));  // a running client 1920 pixels wide
  ASSERT_EQ(RunMonitorCommand("menu", {{"id", "10503"}}), "");
  ASSERT_EQ(RunMonitorCommand("remote", {{"ip", "10.100.1.20"}}), "");
  EXPECT_TRUE(WaitUntil([] { return fs::Exists("viewer.args"); }));
  // A width of 1920 gives "-scale=65", which matches the {1920, 1280} case of the ScaleRule table.
  EXPECT_TRUE(WaitUntil([this] { return ReadFile("viewer.args") == "-scale=65 10.100.1.20\n"; }));
  // A client that is not booted asks first; No starts nothing.
  EXPECT_EQ(RunMonitorCommand("remote", {{"ip", "10.100.1.21"}}), "");
  EXPECT_EQ(console_.Boxes().back().title, "Client not present");
  // Restores the menu setting and empties hosts.ini so that no viewer stays configured for later
  // tests.
  ASSERT_EQ(RunMonitorCommand("menu", {{"id", "10500"}}), "");
  WriteFile("config/hosts.ini", "");
  LoadHosts();
}

TEST_F(SlotActionsTest, UnmanagedSwitchAndSummaryBoxes) {
  // On an unmanaged switch the entry at .20 is planned to move to .2 at its next renewal, and one
  // switch enters the switch plan.
  ASSERT_EQ(RunMonitorCommand("switch", {{"ip", "10.100.1.20"}}), "");
  EXPECT_EQ(console_.Boxes().back().title, "Unmanaged Switch");
  EXPECT_EQ(console_.Boxes().back().text, "Switch will be moved to IP Address 10.100.1.2 at next renewal\r\n");
  MonitorView view = CurrentMonitorView();
  EXPECT_EQ(view.slots[0].state, 1);  // the entry is now a switch's old place
  EXPECT_EQ(GetDhcpServer(0).Pool().GetSwitchPlan().switches.size(), 1u);
  // With no DHCP server left, the summary is refused with the "Not configured" box.
  SetDhcpServerCount(0);
  EXPECT_EQ(RunMonitorCommand("summary", {}), "No configured ZPX DHCP/TFTP servers on this system!");
  EXPECT_EQ(console_.Boxes().back().title, "Not configured");
}

TEST_F(SlotActionsTest, MarkerFilesFollowPresence) {
  State().override_folder = folder_ + "/override";
  fs::CreateDirectories(State().override_folder);
  MonitorPresence().Enter();
  // Runs one marker pass directly: only the monitor page is present, so only __PANOREL__ is
  // written.
  MonitorMarkerPass();
  EXPECT_EQ(ReadFile("override/__PANOREL__"), "Panorel ON!\r\n");
  EXPECT_FALSE(fs::Exists("override/__LISTVIEW__"));
  ListViewPresence().Enter();
  // From here the marker thread writes the list view marker on its own, so the test waits for it.
  ASSERT_TRUE(MonitorMarkerThread().Start());
  EXPECT_TRUE(WaitUntil([] { return fs::Exists("override/__LISTVIEW__"); }));
  EXPECT_EQ(ReadFile("override/__LISTVIEW__"), "ListView ON!\r\n");
  // Both go once the last page has been gone for the grace time.
  ListViewPresence().Leave();
  MonitorPresence().Leave();
  EXPECT_TRUE(WaitUntil([] { return !fs::Exists("override/__LISTVIEW__") && !fs::Exists("override/__PANOREL__"); }));
  // Stops the thread and requires it to end within 10 seconds, then clears the override folder for
  // later tests.
  MonitorMarkerThread().RequestStop();
  EXPECT_TRUE(MonitorMarkerThread().Join(std::chrono::seconds(10)));
  State().override_folder.clear();
}

}  // namespace
