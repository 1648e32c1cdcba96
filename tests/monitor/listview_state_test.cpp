// The open list view: client records while it is closed and open, the queued commands and
// the profile copy of Start, configuration and the audit report on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/hosts.h"
#include "monitor/listview.h"
#include "monitor/view_presence.h"
#include "platform/state.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// The MAC here is lowercase with colons while the manifest writes 001122AABBCC. The test at 132
// shows that a record can also be matched to its system by MAC when the key is unknown.
const char* kRecord = "[SYSTEM]\r\nSN = \"ABC123\"\r\nMAC = \"00:11:22:aa:bb:cc\"\r\n";

class ListViewStateTest : public TempFolderTest {
 protected:
  // Points the server and override folders into the temp folder and writes a manifest of two
  // systems (XYZ9 with two disks). The configure call must succeed, which RunListViewCommand
  // reports as an empty string.
  void SetUp() override {
    TempFolderTest::SetUp();
    State().server_folder = folder_;
    State().override_folder = folder_ + "/MERVO_override/";
    WriteFile("config/manifest.csv", "SN,MAC,DISKS\r\nABC123,001122AABBCC,1\r\nXYZ9,,2\r\n");
    WriteFile("MERVO_override/PXE/Wipe.pxe", "[PXE]\r\nMETHOD = 3\r\n");
    ASSERT_EQ(RunListViewCommand("configure", {{"csv", "manifest"}, {"profile", "Wipe"}}), "");
  }
  // Clears the global folders so that later tests do not write into a removed temp folder.
  void TearDown() override {
    State().server_folder.clear();
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }

  // Records the boxes and opened documents that the commands show, and supplies scripted Yes/No
  // answers.
  ScriptedConsole console_;
};

TEST_F(ListViewStateTest, AQueuedStartIsHandedOutOnceAndOnlyWhileOpen) {
  ASSERT_EQ(CurrentListView().table.systems.size(), 2u);
  ASSERT_EQ(RunListViewCommand("start", {}), "");
  EXPECT_EQ(ReadFile("MERVO_override/config/mervox.ini"), "[PXE]\r\nMETHOD = 3\r\n");
  // The presence may already be open from elsewhere. Only while it is closed can the test check
  // that an update leaves the version, and so the view, untouched.
  if (!ListViewPresence().Open()) {
    uint64_t version = CurrentListView().version;
    EXPECT_EQ(ListViewUpdate("ABC123", kRecord), "No Commands");
    EXPECT_EQ(CurrentListView().version, version) << "a closed list view takes nothing";
  }
  ListViewPageOpened();
  ASSERT_EQ(RunListViewCommand("start", {}), "");
  EXPECT_EQ(ListViewUpdate("ABC123", kRecord), "Start System");
  EXPECT_EQ(ListViewUpdate("ABC123", kRecord), "No Commands");
  // Index 1 is XYZ9 in manifest order; it has not reported, so its start stays queued.
  EXPECT_EQ(CurrentListView().table.systems[1].command, "Start System") << "the other system's stays queued";

  ASSERT_EQ(RunListViewCommand("stop", {{"system", "0"}}), "");
  // The key "key" matches nothing, so the record is tied to system 0 through its MAC.
  EXPECT_EQ(ListViewUpdate("key", "[SYSTEM]\nMAC = \"001122AABBCC\"\n"), "Stop System");
  // Reports one disk with serial WD-77, so that disk 0 of system 0 exists for the disk stop below.
  ListViewUpdate("ABC123", std::string(kRecord) + "[DISKS]\nCOUNT = 1\n[DISK_0]\nSN = \"WD-77\"\n");
  ASSERT_EQ(RunListViewCommand("stop", {{"system", "0"}, {"disk", "0"}}), "");
  // A queued disk stop is named by that disk's serial, not by its index.
  EXPECT_EQ(ListViewUpdate("ABC123", kRecord), "Stop WD-77");
  EXPECT_EQ(ListViewUpdate("ABC123", "[DISKS]\nCOUNT = 0\n"), "No Commands");
  // Each of these is refused: system 9 is out of range, "x" is not a number, a disk needs a
  // system, and system 1 has reported no disks.
  for (const auto& bad : std::vector<std::map<std::string, std::string>>{{{"system", "9"}}, {{"system", "x"}}, {{"disk", "0"}},
                                                                        {{"system", "1"}, {"disk", "0"}}}) {
    EXPECT_NE(RunListViewCommand("stop", bad), "");
  }
  // Closes the page so that the open presence does not carry over into other tests.
  ListViewPageClosed();
}

TEST_F(ListViewStateTest, StartTellsWhyItCannotCopyTheProfile) {
  // With no override folder, start must fail and show the "Override Folder Not Detected" box
  // checked below.
  State().override_folder.clear();
  EXPECT_NE(RunListViewCommand("start", {}), "");
  State().override_folder = folder_ + "/MERVO_override/";
  // Configure accepts a profile name that has no file; the failure only shows up when start tries
  // to copy it.
  ASSERT_EQ(RunListViewCommand("configure", {{"profile", "Gone"}}), "");
  EXPECT_EQ(RunListViewCommand("start", {}), "CopyFile Error:  2");
  std::vector<ScriptedConsole::Box> boxes = console_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Cannot Save PXE Configuration File");
  EXPECT_EQ(boxes[0].text.rfind("Override Folder Not Detected!  You must have an override folder for PXE configuration and use.", 0), 0u);
  EXPECT_EQ(boxes[1].title, "Cannot Save PXE Configuration File as Default");
  EXPECT_EQ(boxes[1].text, "CopyFile Error:  2");
  // A failed start queues a command for no system.
  for (const ExpectedSystem& s : CurrentListView().table.systems) EXPECT_EQ(s.command, "");
}

TEST_F(ListViewStateTest, ABadConfigurationChangesNothing) {
  std::string ini = ReadFile("config/ListView.ini");
  // Checks the exact layout of the ini file that SetUp's configure wrote, so that the comparison
  // at 168 proves byte-for-byte that nothing was rewritten.
  EXPECT_NE(ini.find(" LAST_CSV        = \"manifest\"\r\n\r\n[HEADER]\r\n"), std::string::npos) << ini;
  WriteFile("config/names.csv", "Name,Owner\nA,B\n");
  WriteFile("outside.csv", "SN\nA\n");
  // Refused cases: a CSV with no SN column, a CSV name that leaves the config folder, a profile
  // path that does the same, and a malformed columns list.
  for (const auto& bad : std::vector<std::map<std::string, std::string>>{
           {{"csv", "names.csv"}}, {{"csv", "../outside"}}, {{"profile", "../x"}}, {{"columns", "MAC,0"}}}) {
    EXPECT_NE(RunListViewCommand("configure", bad), "");
  }
  EXPECT_EQ(ReadFile("config/ListView.ini"), ini);
  EXPECT_EQ(CurrentListView().settings.last_csv, "manifest");
  EXPECT_EQ(CurrentListView().table.systems.size(), 2u);
}

TEST_F(ListViewStateTest, TheAuditReportIsWrittenToReports) {
  ASSERT_EQ(RunListViewCommand("audit", {}), "");
  std::string report = ReadFile("Reports/manifest.txt");
  // No system has reported any disk yet, so the report opens with the disk mismatch section. The
  // expected drives total 1 + 2 = 3 from the manifest.
  EXPECT_EQ(report.rfind("[DISK MISMATCH]\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("Total Expected Drives              : 3\r\n"), std::string::npos) << report;
  ASSERT_EQ(console_.Documents().size(), 1u);
  EXPECT_NE(console_.Documents()[0].find("Reports/manifest.txt"), std::string::npos);
}

// Remote control needs, in order, a selected system, an address reported by that system, and a
// configured viewer; each missing step returns an error.
TEST_F(ListViewStateTest, RemoteControlStartsTheViewerWithTheSystemsAddress) {
  ListViewPageOpened();
  EXPECT_NE(RunListViewCommand("remote", {}), "") << "no system selected";
  EXPECT_NE(RunListViewCommand("remote", {{"system", "0"}}), "") << "no address reported yet";
  ListViewUpdate("ABC123", std::string(kRecord) + "IP = \"10.0.0.7\"\r\n");
  EXPECT_NE(RunListViewCommand("remote", {{"system", "0"}}), "") << "no viewer configured";
  // The viewer gets the address as one argument of its own: touch makes a file of that name.
  WriteFile("config/hosts.ini", "[PROGRAMS]\r\nVNC_VIEWER = \"touch\"\r\n");
  LoadHosts();
  EXPECT_EQ(RunListViewCommand("remote", {{"system", "0"}}), "");
  // The viewer runs on its own, so the test waits for the file instead of checking it once.
  EXPECT_TRUE(WaitUntil([] { return ::access("10.0.0.7", F_OK) == 0; }));
  ListViewPageClosed();
}

}  // namespace
