// The list view's matching of client records to expected systems, its statuses, and the
// rows and audit report made from them.
#include <gtest/gtest.h>

#include "monitor/listview_csv.h"
#include "monitor/listview_match.h"
#include "monitor/listview_rows.h"
#include "monitor/listview_settings.h"
#include "support/temp_folder.h"

namespace {

class ListViewModelTest : public TempFolderTest {
 protected:
  // Parses a CSV into a fresh table and fails the test if parsing returns an error.
  ListViewTable Csv(const std::string& text) {
    ListViewTable table;
    EXPECT_EQ(ParseExpectedCsv(text, table), "");
    return table;
  }
};

// Builds one [SYSTEM] section with CR LF line ends; MFG, TYPE and IP are fixed and MODEL is empty.
std::string System(const std::string& sn, const std::string& mac, const std::string& status = "") {
  return "[SYSTEM]\r\nMFG = \"Dell\"\r\nMODEL = \"\"\r\nSN = \"" + sn + "\"\r\nMAC = \"" + mac + "\"\r\nTYPE = \"Laptop\"\r\nSTATUS = \"" +
         status + "\"\r\nIP = \"10.0.0.7\"\r\n";
}

// One disk section per entry: serial, model, status, percent.
struct DiskLine {
  std::string serial, model, status;
  int percent;
};
// Writes a [DISKS] section with its COUNT and one DISK_i section per entry, with LF line ends and
// fixed MFG and CAPACITY.
std::string Disks(const std::vector<DiskLine>& disks) {
  std::string text = "[DISKS]\nCOUNT = " + std::to_string(disks.size()) + "\n";
  for (size_t i = 0; i < disks.size(); ++i) {
    text += "[DISK_" + std::to_string(i) + "]\nMFG = \"WD\"\nMODEL = \"" + disks[i].model + "\"\nSN = \"" + disks[i].serial +
            "\"\nCAPACITY = \"512 GB\"\nSTATUS = \"" + disks[i].status + "\"\nPERCENT = " + std::to_string(disks[i].percent) +
            "\n";
  }
  return text;
}

// Adds the record's system, then its disks only when a system was found or added and the record
// holds a [DISKS] section; returns the system's index or -1.
int Apply(ListViewTable& table, const std::string& record, const std::string& key = "KEY") {
  int index = ListViewAddSystem(table, record, key);
  if (index >= 0 && record.find("[DISKS]") != std::string::npos) ListViewAddDrive(table, record, index);
  return index;
}

// ABC123 carries its model after the underscore and a MAC, XYZ9 has no MAC, and they expect 2 and
// 1 disks.
const char* kCsv = "Rack-ID,SN,MAC,Disks,Type\r\nR1,ABC123_Latitude 5400,00:11:22:AA:BB:CC,2,Laptop\r\nR2,XYZ9,,1,Desktop\r\n";

TEST_F(ListViewModelTest, RecordsFindTheirSystemByNormalisedMacOrTrimmedSerial) {
  struct Case {
    const char* name;
    std::string record;
    int index;  // the system the record lands on; 2: appended
    const char* status;
  };
  // Index 2 means a new system appended after the two from the CSV; a matched system given no
  // status of its own stays NOT CONNECTED.
  const Case cases[] = {
      {"serial, other case and blanks", System("  abc123 ", ""), 0, "NOT CONNECTED"},
      {"MAC without separators, lower case", System("", "001122aabbcc"), 0, "NOT CONNECTED"},
      {"MAC with dashes", System("OTHER", "00-11-22-aa-bb-cc"), 0, "NOT CONNECTED"},
      {"the record's own status", System("XYZ9", "", "Erasing"), 1, "Erasing"},
      // XYZ9 has no MAC: an empty MAC must not make it everyone's system.
      {"empty MAC, unknown serial", System("NEW1", ""), 2, "UNEXPECTED"},
      {"unknown MAC", System("NEW2", "AA:AA:AA:AA:AA:AA", "Erasing"), 2, "UNEXPECTED"},
  };
  // Each case gets a fresh table so one case's appended system cannot affect the next.
  for (const Case& c : cases) {
    ListViewTable table = Csv(kCsv);
    EXPECT_EQ(Apply(table, c.record), c.index) << c.name;
    EXPECT_EQ(table.systems[static_cast<size_t>(c.index)].status, c.status) << c.name;
  }
  ListViewTable table = Csv(kCsv);
  // A record with no SN is the generic buffer's key's system.
  EXPECT_EQ(Apply(table, "[SYSTEM]\nTYPE = \"Desktop\"\n", " xyz9"), 1);
  EXPECT_EQ(Apply(table, "[SYSTEM]\nMAC = \"001122AABBCC\"\n", "KEY"), 0);
  EXPECT_EQ(table.systems[0].serial, "ABC123") << "the key finds a system but never renames it";
  // With an empty MAC and no SN the record is new and takes the key NEW9 as its serial.
  EXPECT_EQ(table.systems[static_cast<size_t>(Apply(table, "[SYSTEM]\nMAC = \"\"\n", "NEW9"))].serial, "NEW9");
  EXPECT_EQ(table.systems[0].model, "Latitude 5400") << "the SN's part after '_' is the model";
}

TEST_F(ListViewModelTest, DisksDecideTheStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> records;  // applied in turn to the laptop ABC123 (2 disks expected)
    const char* status;
    int reported;
    int lowest;
    int state;
  };
  // A disk count other than 2 gives INCORRECT DISKS. Disks seen again by serial, trimmed and in
  // any case as "d1 ", or by index when serials are empty, are updated rather than added, so the
  // lowest progress comes from the latest percents: 20 of 90 and 20, 8 of 8 and 9.
  const Case cases[] = {
      {"two disks", {Disks({{"D1", "m", "Erasing", 40}, {"D2", "m", "Erasing", 60}})}, "CORRECT", 2, 40, 1},
      {"one disk", {Disks({{"D1", "m", "Erasing", 40}})}, "INCORRECT DISKS", 1, 40, 1},
      {"three disks", {Disks({{"D1", "m", "", 0}, {"D2", "m", "", 0}, {"D3", "m", "", 0}})}, "INCORRECT DISKS", 3, 0, 0},
      {"the same disks again", {Disks({{"D1", "m", "", 10}, {"D2", "m", "", 10}}), Disks({{"d1 ", "m", "", 90}, {"D2", "m", "", 20}})},
       "CORRECT", 2, 20, 1},
      {"no serials: told apart by index", {Disks({{"", "m", "", 5}, {"", "m", "", 7}}), Disks({{"", "m", "", 8}, {"", "m", "", 9}})},
       "CORRECT", 2, 8, 1},
      {"Passed! at 0 % counts as 100", {Disks({{"D1", "m", "Passed!", 0}, {"D2", "m", "Passed!", 100}})}, "CORRECT", 2, 100, 0},
      {"Failed! sets state 3", {Disks({{"D1", "m", "Failed!", 0}, {"D2", "m", "Erasing", 50}})}, "CORRECT", 2, 50, 3},
      // Key names inside values ("SN" in a model) must not be read as keys.
      {"model naming a key", {Disks({{"REAL1", "WD_BLACK SN850", "", 30}, {"REAL2", "SN SN", "", 30}})}, "CORRECT", 2, 30, 1},
  };
  for (const Case& c : cases) {
    ListViewTable table = Csv(kCsv);
    // Every record begins with the same system section, so all land on index 0.
    for (const std::string& r : c.records) Apply(table, System("ABC123", "") + r);
    const ExpectedSystem& s = table.systems[0];
    EXPECT_EQ(s.status, c.status) << c.name;
    EXPECT_EQ(s.reported_disks, c.reported) << c.name;
    // The table's drive total equals the system's disk count, so updating known disks does not
    // count them twice.
    EXPECT_EQ(table.discovered_drives, c.reported) << c.name;
    EXPECT_EQ(s.lowest_progress, c.lowest) << c.name;
    EXPECT_EQ(s.state, c.state) << c.name;
  }
  ListViewTable table = Csv(kCsv);
  Apply(table, System("ABC123", "") + Disks({{"REAL1", "WD_BLACK SN850", "", 30}}));
  // The disk's serial and model come from their own keys, even when the model contains SN.
  EXPECT_EQ(table.systems[0].disks[0].serial, "REAL1");
  EXPECT_EQ(table.systems[0].disks[0].model, "WD_BLACK SN850");
}

TEST_F(ListViewModelTest, AnUnexpectedSystemStaysUnexpected) {
  ListViewTable table = Csv(kCsv);
  // The record's Erasing status does not replace UNEXPECTED, nor does Done from a later record,
  // and the later record reuses the system instead of appending another.
  int index = Apply(table, System("NEW1", "", "Erasing") + Disks({{"D1", "m", "", 0}}));
  EXPECT_EQ(table.systems[static_cast<size_t>(index)].status, "UNEXPECTED");
  Apply(table, System("NEW1", "", "Done"));
  EXPECT_EQ(table.systems[static_cast<size_t>(index)].status, "UNEXPECTED");
  EXPECT_EQ(table.systems.size(), 3u);
}

TEST_F(ListViewModelTest, ARecordWithoutSystemChangesNothing) {
  ListViewTable table = Csv(kCsv);
  // An empty record, a disks section alone and a bare SN line all lack [SYSTEM], so each returns
  // -1 and the log gets the bad-buffer line.
  for (const std::string& record : {std::string(""), Disks({{"D1", "m", "", 0}}), std::string("SN = \"ABC123\"\n")}) {
    EXPECT_EQ(Apply(table, record), -1);
  }
  EXPECT_EQ(table.systems.size(), 2u);
  EXPECT_EQ(table.discovered_drives, 0);
  EXPECT_NE(ReadFile("HBserver.log").find("Bad ini buffer for ListViewAddSystem\n"), std::string::npos);
}

TEST_F(ListViewModelTest, ACommandIsHandedOutOnce) {
  ExpectedSystem s;
  s.command = "Start System";
  // Taking the command clears it, so the second take gets No Commands.
  EXPECT_EQ(TakeListViewCommand(s), "Start System");
  EXPECT_EQ(TakeListViewCommand(s), "No Commands");
}

TEST_F(ListViewModelTest, RowsAndTheStatusLine) {
  ListViewTable table = Csv(kCsv);
  std::vector<ListViewColumn> columns = {{"SerialNumber", 8, kColumnSerial},
                                         {"Disks(exp)", 3, kColumnExpectedDisks},
                                         {"Percent", 5, kColumnProgress}};
  Apply(table, System("ABC123", "") + Disks({{"D1", "Model", "Erasing", 40}, {"DISK2", "M", "Erasing", 60}}));
  // Captions longer than the width are not cut, and each cell is followed by one blank.
  EXPECT_EQ(ListViewHeaderLine(columns), "SerialNumber Disks(exp) Percent ");
  // Cells are padded to the column widths: ABC123 to 8, the expected 2 to 3, and 40%, the lower of
  // 40 and 60, to 5.
  EXPECT_EQ(CreateListEntry(table, columns, 0), "ABC123   2   40%   ");
  EXPECT_EQ(CreateListEntry(table, columns, 1), "XYZ9     1         ") << "no disks: no progress";
  // An index past the systems gives an empty row and a log line.
  EXPECT_EQ(CreateListEntry(table, columns, 2), "");
  EXPECT_NE(ReadFile("HBserver.log").find("CreateListEntry passed system 2 out of 2.  Aborting\n"), std::string::npos);
  std::vector<std::string> disks = ListViewDiskRows(table.systems[0]);
  ASSERT_EQ(disks.size(), 2u);
  // Disk rows show manufacturer, model, serial and capacity in padded columns; only the first 24
  // characters are checked.
  EXPECT_EQ(disks[0].substr(0, 24), "WD   Model   D1      512");
  EXPECT_EQ(disks[1].substr(0, 24), "WD   M       DISK2   512");
  // One of two expected systems has reported, and 2 of the 3 expected drives (2 + 1) are found.
  EXPECT_EQ(ListViewStatusLine(table), "Systems : 1/2    Drives : 2/3");
}

TEST_F(ListViewModelTest, TheAuditReportListsTheFourGroups) {
  // LMN4 expects no disks, so its empty disks section makes it CORRECT; ABC123 reports one of two
  // disks, and NEW1 is unexpected.
  ListViewTable table = Csv(kCsv + std::string("R3,LMN4,,0,Server\r\n"));
  std::vector<ListViewColumn> columns = {{"SN", 6, kColumnSerial}, {"System Status", 15, kColumnStatus}};
  Apply(table, System("ABC123", "") + Disks({{"D1", "m", "", 0}}));
  Apply(table, System("LMN4", "") + Disks({}));
  Apply(table, System("NEW1", ""));
  const std::string header = "SN     System Status   \n";
  // The groups come in this order; the undiscovered group has no total line, and the summary
  // counts discovered systems, NEW1 included, against the three from the CSV.
  EXPECT_EQ(AuditReportText(table, columns),
            "[DISK MISMATCH]\n" + header + "ABC123 INCORRECT DISKS \n\nTotal Systems with Disk Mismatches : 1\n"
            "\n\n[UNEXPECTED SYSTEMS]\n" + header + "NEW1   UNEXPECTED      \n\nTotal Unexpected Systems : 1\n"
            "\n\n[UNDISCOVERED SYSTEMS]\n" + header + "XYZ9   NOT CONNECTED   \n"
            "\n\n[CORRECT SYSTEMS]\n" + header + "LMN4   CORRECT         \n\nTotal Correct Systems : 1\n"
            "\n\n[SUMMARY]\n"
            "Total Expected Systems             : 3\n"
            "Total Systems Discovered           : 3\n"
            "Total Expected Drives              : 3\n"
            "Total Drives Discovered            : 1\n");
  ListViewTable empty;
  // With no systems each group prints only its name and a total of 0.
  EXPECT_EQ(AuditReportText(empty, columns).find("[DISK MISMATCH]\n\nTotal Systems with Disk Mismatches : 0\n\n\n["), 0u)
      << "a group's header line comes only before its first system";
}

}  // namespace
