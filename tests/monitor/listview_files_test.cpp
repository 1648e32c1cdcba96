// The list view's files: ListView.ini as written and read, the operator's column list, and
// the expected-systems CSVs it refuses.
#include <gtest/gtest.h>

#include "monitor/listview_csv.h"
#include "monitor/listview_settings.h"
#include "support/temp_folder.h"

namespace {

class ListViewFilesTest : public TempFolderTest {};

TEST_F(ListViewFilesTest, SettingsAreWrittenInTheirExactLines) {
  ListViewSettings s;
  s.pxe_profile = "Erase \"All\"";
  s.last_csv = "manifest.csv";
  // The MAC column is written with MAP 0 and the progress column with MAP 9.
  s.columns = {{"MAC", 17, kColumnMac}, {"Percent", 10, kColumnProgress}};
  // The writer swaps the profile's double quotes for single ones and indents each key, padded to
  // one width.
  EXPECT_EQ(ListViewSettingsText(s),
            "[GENERAL]\n"
            " PXE_PROFILE     = \"Erase 'All'\"\n"
            " LAST_CSV        = \"manifest.csv\"\n"
            "\n"
            "[HEADER]\n"
            " HEADER_COUNT    = 2\n"
            " HEADER0         = \"MAC\"\n"
            " HEADER0_SIZE    = 17\n"
            " HEADER0_MAP     = 0\n"
            " HEADER1         = \"Percent\"\n"
            " HEADER1_SIZE    = 10\n"
            " HEADER1_MAP     = 9\n");
  // Parsing the written text gives back the values as written, single quotes included.
  ListViewSettings back = ParseListViewSettings(ListViewSettingsText(s));
  EXPECT_EQ(back.pxe_profile, "Erase 'All'");
  EXPECT_EQ(back.last_csv, "manifest.csv");
  ASSERT_EQ(back.columns.size(), 2u);
  EXPECT_EQ(back.columns[1].width, 10);
  EXPECT_EQ(back.columns[1].code, kColumnProgress);
}

TEST_F(ListViewFilesTest, ACaptionChoosesTheContentOfAColumnWithoutMap) {
  // HEADER1 to HEADER3 have no SIZE and the first three have no MAP, so their codes come from the
  // captions.
  ListViewSettings s = ParseListViewSettings(
      "[HEADER]\r\n HEADER_COUNT = 4\r\n HEADER0 = \"Percent\"\r\n HEADER0_SIZE = 8\r\n HEADER1 = \"Rack ID\"\r\n"
      " HEADER2 = \"Anything\"\r\n HEADER3 = \"MAC\"\r\n HEADER3_MAP = 8\r\n");
  ASSERT_EQ(s.columns.size(), 4u);
  EXPECT_EQ(s.columns[0].code, kColumnProgress);
  EXPECT_EQ(s.columns[0].width, 8);
  EXPECT_EQ(s.columns[1].code, kColumnRackId);
  // An unknown caption such as Anything falls back to the MAC column.
  EXPECT_EQ(s.columns[2].code, kColumnMac);
  EXPECT_EQ(s.columns[3].code, kColumnStatus) << "a MAP other than 0 holds";
  EXPECT_EQ(ParseListViewSettings("").columns.size(), 10u) << "no file: the default columns";
}

TEST_F(ListViewFilesTest, ColumnLists) {
  std::vector<ListViewColumn> columns;
  // Entries are a caption, a number and a width, separated by semicolons; the blank after the
  // semicolon is skipped and the caption keeps its inner blank.
  EXPECT_EQ(ParseColumnList("Serial,1,16; Percent done,0,10", columns), "");
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].code, kColumnSerial);
  EXPECT_EQ(columns[1].code, kColumnProgress);
  EXPECT_EQ(columns[1].caption, "Percent done");
  // Each bad list fails: empty, two fields, a middle value of 10 or a letter, width 0, an empty
  // caption, eleven columns, or a 34-character caption.
  for (const char* bad : {"", "MAC,0", "MAC,10,5", "MAC,x,5", "MAC,0,0", ",0,5", "A,0,1;B,0,1;C,0,1;D,0,1;E,0,1;F,0,1;G,0,1;H,0,1;I,0,1;J,0,1;K,0,1",
                          "0123456789012345678901234567890123,0,5"}) {
    // A failed parse must leave the two columns parsed before in place.
    std::vector<ListViewColumn> kept = columns;
    EXPECT_NE(ParseColumnList(bad, kept), "") << bad;
    EXPECT_EQ(kept.size(), 2u) << bad;
  }
}

TEST_F(ListViewFilesTest, BadCsvsAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The first case is kMaxCsvBytes plus the three bytes of SN and its newline; the second passes
  // the length 13 so the NUL stays in the string.
  const Case cases[] = {
      {"over 4 MiB", "SN\n" + std::string(kMaxCsvBytes, 'A'), "larger than 4 MiB"},
      {"NUL bytes", std::string("SN,MAC\nA\0B,1\n", 13), "NUL"},
      {"no known column", "Name,Owner\nA,B\n", "names none of the columns"},
      {"empty", "", "empty"},
  };
  for (const Case& c : cases) {
    ListViewTable table;
    table.expected_systems = 7;
    // A refused file returns text naming the reason and leaves the table, here its expected count
    // of 7, as it was.
    std::string error = ParseExpectedCsv(c.bytes, table);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(table.expected_systems, 7) << c.name << ": the list stays";
  }
}

TEST_F(ListViewFilesTest, CsvValuesAreBoundedAndCounted) {
  ListViewTable table;
  std::string long_value(80, 'X');
  // Header names match in any case; the 80-character serial before _M is cut to 31 characters, the
  // quotes around the MAC are dropped, the blank line is skipped, and the last row has fewer
  // fields than the header.
  ASSERT_EQ(ParseExpectedCsv("sn,mac,DISKS,Type,RACK-ASSET\r\n" + long_value + "_M,\"aa:bb\",3,Laptop,\r\n\r\nS2,,2\r\n", table), "");
  ASSERT_EQ(table.systems.size(), 2u);
  EXPECT_EQ(table.systems[0].serial, std::string(31, 'X'));
  EXPECT_EQ(table.systems[0].mac, "aa:bb");
  EXPECT_EQ(table.systems[0].type, "Laptop");
  EXPECT_EQ(table.systems[0].status, "NOT CONNECTED");
  // The two systems expect 3 and 2 disks, so 5 drives are expected; each system starts as NOT
  // CONNECTED.
  EXPECT_EQ(table.expected_systems, 2);
  EXPECT_EQ(table.expected_drives, 5);
}

TEST_F(ListViewFilesTest, OnlyCsvsOfTheConfigFolderAreRead) {
  WriteFile("config/manifest.csv", "SN\nA1\n");
  WriteFile("secret.csv", "SN\nA1\n");
  ListViewTable table;
  // Names are looked up in the config folder under folder_, with .csv added.
  EXPECT_EQ(LoadExpectedCsv(folder_, "manifest", table), "") << "\".csv\" is added";
  EXPECT_EQ(table.systems.size(), 1u);
  // Names that climb out, absolute paths and the empty name have no path and fail to load.
  for (const char* name : {"../secret.csv", "/etc/passwd", "..\\secret", ""}) {
    EXPECT_FALSE(ExpectedCsvPath(folder_, name)) << name;
    EXPECT_NE(LoadExpectedCsv(folder_, name, table), "") << name;
  }
  EXPECT_NE(LoadExpectedCsv(folder_, "missing", table), "");
}

}  // namespace
