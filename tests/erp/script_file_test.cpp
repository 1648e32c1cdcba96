// Script files: the editor's layout byte for byte, reading back, COUNT, paths and listing.
#include "erp/script_file.h"

#include <gtest/gtest.h>

#include "platform/state.h"
#include "support/temp_folder.h"

namespace {

// The exact layout: a DATABASE section with TYPE, then a blank line, then SCRIPT_LINES with COUNT
// and two-digit LINE_nn keys. Values are padded to one column and every line ends in CRLF.
constexpr const char* kTwoLines =
    "[DATABASE]\r\nTYPE             = \"MYSQL\"\r\n\r\n[SCRIPT_LINES]\r\nCOUNT             = 2\r\n"
    "LINE_00           = \"VARIABLE CREATE TOKEN\"\r\n"
    "LINE_01           = \"VARIABLE ASSIGN TOKEN, 'a b'\"\r\n";

TEST(ScriptFile, FormatsTheEditorLayoutAndReadsItBack) {
  ScriptFile file;
  // Only the lines are set here, yet the written file says TYPE MYSQL and COUNT 2, and reading it
  // back gives the same lines.
  file.lines = {"VARIABLE CREATE TOKEN", "VARIABLE ASSIGN TOKEN, 'a b'"};
  EXPECT_EQ(FormatScriptFile(file), kTwoLines);
  ScriptFile back = ParseScriptFile(kTwoLines);
  EXPECT_EQ(back.type, "MYSQL");
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(back.lines, file.lines);
}

TEST(ScriptFile, ReadsCasesOfCountAndLineEnds) {
  struct Case {
    const char* text;
    int count;
    std::vector<std::string> lines;
    const char* type;
  };
  // With no DATABASE section the type reads as MYSQL, and with no COUNT the count reads as -1. A
  // double quote inside a line is kept.
  const Case cases[] = {
      // LF only, SQL type, a line holding a double quote.
      {"[DATABASE]\nTYPE = \"SQL\"\n[SCRIPT_LINES]\nCOUNT = 1\nLINE_00 = \"SET X, 'a\"b'\"\n",
       1,
       {"SET X, 'a\"b'"},
       "SQL"},
      // COUNT above the lines: reading stops at the first missing one.
      {"[SCRIPT_LINES]\nCOUNT = 5\nLINE_00 = \"A\"\nLINE_01 = \"B\"\nLINE_03 = \"D\"\n", 5, {"A", "B"}, "MYSQL"},
      // No COUNT: every consecutive line.
      {"[SCRIPT_LINES]\nLINE_00 = \"A\"\nLINE_01 = \"B\"\n", -1, {"A", "B"}, "MYSQL"},
      // COUNT below the lines keeps COUNT lines.
      {"[SCRIPT_LINES]\nCOUNT = 1\nLINE_00 = \"A\"\nLINE_01 = \"B\"\n", 1, {"A"}, "MYSQL"},
  };
  for (const Case& c : cases) {
    ScriptFile file = ParseScriptFile(c.text);
    EXPECT_EQ(file.count, c.count) << c.text;
    EXPECT_EQ(file.lines, c.lines) << c.text;
    EXPECT_EQ(file.type, c.type) << c.text;
  }
}

TEST(ScriptFile, LineBreaksInsideALineAreWrittenAsBlanks) {
  ScriptFile file;
  file.type = "SQL";
  // CR and LF each become one blank, so "A\r\nB" reads back as "A  B", still one line.
  file.lines = {"A\r\nB"};
  EXPECT_EQ(ParseScriptFile(FormatScriptFile(file)).lines, std::vector<std::string>{"A  B"});
}

class ScriptFolderTest : public TempFolderTest {
 protected:
  // The override folder lives in shared state, so it is cleared here, and it cannot leak into
  // later tests.
  void TearDown() override {
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
};

// A name without an extension gets .api and a name ending in .cfg keeps it. Both go under
// scripts\, joined to the override folder with a backslash. A full path under the override folder
// stays unchanged.
TEST_F(ScriptFolderTest, PathsAndListings) {
  State().override_folder.clear();
  EXPECT_EQ(ScriptPath("upload"), "scripts\\upload.api");
  EXPECT_EQ(ScriptPath("db.cfg"), "scripts\\db.cfg");
  State().override_folder = folder_ + "/MERVO_override/";
  EXPECT_EQ(ScriptPath("x"), folder_ + "/MERVO_override/\\scripts\\x.api");
  EXPECT_EQ(ScriptPath(folder_ + "/MERVO_override/scripts/y.api"), folder_ + "/MERVO_override/scripts/y.api");
  WriteFile("MERVO_override/scripts/b.api", "");
  WriteFile("MERVO_override/scripts/A.API", "");
  WriteFile("MERVO_override/scripts/c.cfg", "");
  // The extension matches whatever its case, so A.API is listed, and .cfg files appear only when
  // asked for.
  EXPECT_EQ(ListScripts(".api"), (std::vector<std::string>{"A.API", "b.api"}));
  EXPECT_EQ(ListScripts(".cfg"), std::vector<std::string>{"c.cfg"});
}

}  // namespace
