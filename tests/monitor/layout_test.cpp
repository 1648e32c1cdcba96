// The layout file: the writer's exact bytes, reading back, and the guards on what it holds.
#include <gtest/gtest.h>

#include "monitor/layout.h"
#include "monitor/layout_files.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

// The scale of 300 and the double quotes in the label are both outside what the file keeps, so the
// expected text shows how the writer changes them.
Layout OneGroupLayout() {
  Layout layout;
  layout.scale = 300;
  layout.groups.push_back({10, 20, 660, 519, "Bench \"A\"", "10.100.1.1"});
  layout.systems.push_back({10, 10, 120, 86, 0, "10.100.1.20", "first"});
  return layout;
}

// Scale 300 is written as 200, the label's double quotes become single ones, LINE1 and LINE2 take
// their defaults, every line ends in CR LF, section values carry a trailing blank, and two blank
// lines come before [SYSTEMS].
constexpr const char* kOneGroupFile =
    "[GROUPS]\r\nCOUNT = 1\r\nSCALE = 200\r\nLINE1 = 10420\r\nLINE2 = 10426\r\n"
    "\r\n[GROUP_00]\r\nXPOS   = 10 \r\nYPOS   = 20 \r\nWIDTH  = 660 \r\nHEIGHT = 519 \r\n"
    "LABEL  = \"Bench 'A'\" \r\nSERVER = \"10.100.1.1\" \r\n"
    "\r\n\r\n[SYSTEMS]\r\nCOUNT = 1\r\n"
    "\r\n[SYSTEM_00]\r\nXPOS   = 10 \r\nYPOS   = 10 \r\nWIDTH  = 120 \r\nHEIGHT = 86 \r\nGROUP  = 0 \r\n"
    "IP     = \"10.100.1.20\" \r\nALIAS  = \"first\" \r\n";

class LayoutFileTest : public TempFolderTest {};

TEST_F(LayoutFileTest, WriterProducesTheExactLinesWithCrLf) {
  // The backslash path used to save and the forward-slash one used to read name the same file
  // under the test folder.
  ASSERT_TRUE(SaveLayout("Layouts\\bench.cfg", OneGroupLayout()));
  EXPECT_EQ(ReadFile("Layouts/bench.cfg"), kOneGroupFile);
}

TEST_F(LayoutFileTest, RoundTripKeepsGroupsAndSystems) {
  ASSERT_TRUE(SaveLayout("Layouts\\bench.cfg", OneGroupLayout()));
  std::optional<Layout> back = ReadLayoutFile("Layouts\\bench.cfg");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->scale, 200);
  ASSERT_EQ(back->groups.size(), 1u);
  EXPECT_EQ(back->groups[0].label, "Bench 'A'");
  EXPECT_EQ(back->groups[0].height, 519);
  ASSERT_EQ(back->systems.size(), 1u);
  EXPECT_EQ(back->systems[0].ip, "10.100.1.20");
  EXPECT_EQ(back->systems[0].alias, "first");
  // Formatting the original gives the same text as formatting the read-back, so the scale clamp
  // and the quote change happen in formatting itself.
  EXPECT_EQ(FormatLayout(*back), FormatLayout(OneGroupLayout()));
}

TEST(LayoutParse, DefaultsClampsAndGuards) {
  struct Case {
    const char* text;
    int scale, line1, line2;
    size_t groups, systems;
  } cases[] = {
      {"[GROUPS]\nCOUNT = 0\n", 100, 10420, 10426, 0, 0},
      {"[GROUPS]\nCOUNT = 0\nSCALE = 0\nLINE1 = 10421\nLINE2 = 10427\n", 100, 10421, 10427, 0, 0},
      {"[GROUPS]\nCOUNT = 0\nSCALE = 20\n", 50, 10420, 10426, 0, 0},
      {"[GROUPS]\nCOUNT = 0\nSCALE = 300\n", 200, 10420, 10426, 0, 0},
      {"[GROUPS]\nCOUNT = 40\n", 100, 10420, 10426, 16, 0},
      // A system naming a group the layout lacks is dropped; the good one stays.
      {"[GROUPS]\nCOUNT = 1\n[GROUP_00]\nXPOS = 1\n[SYSTEMS]\nCOUNT = 3\n[SYSTEM_00]\nGROUP = 0\nIP = \"1.2.3.4\"\n"
       "[SYSTEM_01]\nGROUP = 5\n[SYSTEM_02]\nGROUP = -1\n",
       100, 10420, 10426, 1, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    Layout layout = ParseLayout(c.text, &notes);
    EXPECT_EQ(layout.scale, c.scale) << c.text;
    EXPECT_EQ(layout.line1, c.line1) << c.text;
    EXPECT_EQ(layout.line2, c.line2) << c.text;
    EXPECT_EQ(layout.groups.size(), c.groups) << c.text;
    EXPECT_EQ(layout.systems.size(), c.systems) << c.text;
  }
}

TEST_F(LayoutFileTest, NamesThatLeaveTheFolderAreRefused) {
  // Empty names, names with .. or a slash of either kind, absolute paths and a drive letter are
  // all refused.
  for (const char* name : {"", "../x", "..\\x.cfg", "/etc/passwd", "sub/x", "C:\\x.cfg", ".."}) {
    EXPECT_FALSE(LayoutFilePath(0, name)) << name;
  }
  // A bare name gets .cfg added, an existing .CFG is kept in its case, and mode 1 uses the
  // Chromebook subfolder.
  EXPECT_EQ(LayoutFilePath(0, "bench").value_or(""), "Layouts/bench.cfg");
  EXPECT_EQ(LayoutFilePath(0, "bench.CFG").value_or(""), "Layouts/bench.CFG");
  EXPECT_EQ(LayoutFilePath(1, "cb").value_or(""), "Layouts/Chromebook/cb.cfg");
}

TEST_F(LayoutFileTest, SettingsAreWrittenExactlyAndAnOldFileIsMoved) {
  // A layout.ini at the top level is read and then moved away, so it no longer exists there.
  WriteFile("layout.ini", "[SETTINGS]\r\nTOP      = 5 \r\nCLWIDTH  = 1200 \r\nLAYOUT   = \"bench.cfg\" \r\n");
  LayoutSettings s = LoadLayoutINI(0);
  EXPECT_FALSE(fs::Exists("layout.ini"));
  EXPECT_EQ(s.top, 5);
  EXPECT_EQ(s.client_width, 1200);
  EXPECT_EQ(s.layout, "bench.cfg");
  ASSERT_TRUE(SaveLayoutINI(0, s));
  // Saving goes to Layouts/layout.ini and writes all seven keys, padded to one width, with 0 for
  // those the old file lacked.
  EXPECT_EQ(ReadFile("Layouts/layout.ini"),
            "[SETTINGS]\r\nTOP      = 5 \r\nLEFT     = 0 \r\nHEIGHT   = 0 \r\nWIDTH    = 0 \r\nCLHEIGHT = 0 \r\n"
            "CLWIDTH  = 1200 \r\nLAYOUT   = \"bench.cfg\" \r\n");
}

}  // namespace
