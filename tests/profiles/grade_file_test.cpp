/*
 * Tests the grade file. Writing a GradeFile must give the golden text byte for byte, and parsing
 * the formatted text must give back an equal GradeFile. ParseGradeFile must also clamp counts,
 * colours and text lengths taken from hostile input. The tests use the ProfileTest helpers
 * GradeFolder, ReadFile, WriteFile and Golden, so each case writes under the test's override
 * folder and compares what lands on disk. Further tests cover how WithGradeExtension treats dotted
 * paths, how ListGradeFiles filters by protocol, and which folder is used when no override folder
 * is set.
 */
#include "profiles/grade_file.h"

#include <gtest/gtest.h>

#include "profile_fixture.h"

namespace {

// Builds a non-default sample with two grades. The first has two parameters, one with an empty
// second field and one with a hexadecimal text value. The second has a FAIL action and an all-zero
// font colour, so the golden file covers both shapes.
GradeFile NvmeSample() {
  GradeFile f;
  f.protocol = 2;
  f.health_type = 3;
  f.pretest_smart = 1;
  f.preval_speeds = 1;
  f.diagnostic = 6;
  f.seek_ms = 30;
  f.seek_ms_units = 1;
  f.rndwrt = 45;
  f.rndwrt_units = 1;
  Grade a;
  a.name = "GRADE A";
  a.rgb[1] = 128;
  a.params = {{"HEALTH", "", "SCORE", ">", "80.0", 500}, {"Wear Leveling Count", "SAMSUNG", "RAW", "<", "0x20", 177}};
  Grade f_grade;
  f_grade.name = "GRADE F";
  f_grade.action = "FAIL";
  f_grade.rgb[0] = 200;
  for (int& c : f_grade.font_rgb) c = 0;
  f.grades = {a, f_grade};
  return f;
}

class GradeFileTest : public ProfileTest {};

TEST_F(GradeFileTest, WritesTheGoldenLayoutsAndReadsThemBack) {
  const struct {
    const char* golden;
    GradeFile file;
  } cases[] = {{"grade_empty.grd", GradeFile()}, {"grade_nvme.grd", NvmeSample()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    // The name is passed without an extension and joined with a backslash, yet the check reads
    // out.grd through a forward-slash path. The test therefore relies on WriteGradeFile adding
    // .grd and resolving either separator.
    ASSERT_TRUE(WriteGradeFile(GradeFolder() + "\\out", c.file));
    EXPECT_EQ(ReadFile("MERVO_override/Config/out.grd"), Golden(c.golden));
    // The formatted text is turned into CRLF line ends, as on disk, before parsing, and must
    // compare equal through operator==.
    EXPECT_EQ(ParseGradeFile(fs::ToCrLf(FormatGradeFile(c.file))), c.file);
  }
}

// Every field distinct, ten grades of ten parameters: written and read back, equal.
TEST_F(GradeFileTest, EveryFieldSurvivesWritingAndReading) {
  GradeFile f;
  f.protocol = 1;
  f.health_type = 4;
  f.pretest_smart = 1;
  f.preval_speeds = 1;
  f.diagnostic = 5;
  f.seek_ms = 11;
  f.seek_ms_units = 2;
  f.rndwrt = 13;
  f.rndwrt_units = 3;
  // Fills the file to kMaxGrades grades of kMaxGradeParameters parameters each, with values
  // derived from n and i so that no two fields hold the same value.
  for (int n = 0; n < kMaxGrades; ++n) {
    Grade g;
    // The file's key words in another case are plain text to it (the editor refuses them as written).
    g.name = "Grade [" + std::to_string(n) + "] = x Name Action Rgb Params " + std::string(50, 'g');
    g.action = n % 2 ? "FAIL" : "NONE";
    for (int c = 0; c < 3; ++c) {
      g.rgb[c] = 10 * n + c;
      g.font_rgb[c] = 255 - n - c;
    }
    for (int i = 0; i < kMaxGradeParameters; ++i) {
      const std::string tag = std::to_string(n) + "." + std::to_string(i);
      // Odd i gives RAW plus i % 3 (i = 1 gives RAW1, 3 gives RAW0, 5 gives RAW2) and even i gives
      // SCORE. Values start with '-' and end with '%', and all of this must survive as plain text.
      g.params.push_back({"Name " + tag + " (x) Param_Value", "Vendor" + tag, i % 2 ? "RAW" + std::to_string(i % 3) : "SCORE",
                          i % 2 ? "<" : ">", "-" + tag + "%", 100 * n + i});
    }
    f.grades.push_back(g);
  }
  ASSERT_TRUE(WriteGradeFile(GradeFolder() + "\\all.grd", f));
  std::string text;
  // Parses the file as read from disk rather than FormatGradeFile's output, so the parser sees the
  // line ends and quoting actually written.
  ASSERT_TRUE(fs::ReadText(fs::Resolve(GradeFolder() + "\\all.grd"), text));
  EXPECT_EQ(ParseGradeFile(text), f);
}

TEST_F(GradeFileTest, ReadingKeepsToTheLimits) {
  // Absent keys: HEALTH_TYPE 1, DIAGNOSTIC 1, SEEK_MS 10; PROTOCOL stays as it was.
  GradeFile bare = ParseGradeFile("[GRADES]\nCOUNT = 0\n");
  EXPECT_EQ(bare.health_type, 1);
  EXPECT_EQ(bare.diagnostic, 1);
  EXPECT_EQ(bare.seek_ms, 10);
  EXPECT_EQ(bare.protocol, 0);
  // GradeFileProtocol gives a false or empty result when PROTOCOL is absent, whereas
  // ParseGradeFile just leaves the field at 0.
  EXPECT_FALSE(GradeFileProtocol("[GRADES]\nCOUNT = 0\n"));

  // A negative COUNT yields no grades rather than a failure.
  EXPECT_TRUE(ParseGradeFile("[GRADES]\nCOUNT = -7\n").grades.empty());
  // COUNT is at the int maximum and twelve sections follow; the asserts below show that only ten
  // grades are kept.
  std::string many = "[GRADES]\nCOUNT = 2147483647\n";
  for (int n = 0; n < 12; ++n) {
    // Each grade has out-of-range colour channels and PARAMS = 99 with only PARAM0 keys. The
    // expectations show channels clamped into 0 to 255 (999 gives 255, -4 gives 0, 7 is kept) and
    // parameters capped at ten.
    many += "[GRADE_" + std::to_string(n) + "]\nNAME = \"G" + std::to_string(n) + "\"\nRGB = \"999,-4,7\"\nPARAMS = 99\n";
    // Over-long qualifier and value texts are expected to be cut to 3 and 15 characters.
    many += "PARAM0_QUALIFIER = \">>>>>>\"\nPARAM0_VALUE = \"12345678901234567890\"\n";
  }
  // The explicit length of 9 keeps the embedded zero byte; these trailing bytes must not stop the
  // ten grades from being read.
  many += std::string("\x01\xff\0binary", 9);
  GradeFile f = ParseGradeFile(many);
  ASSERT_EQ(f.grades.size(), 10u);
  EXPECT_EQ(f.grades[9].name, "G9");
  EXPECT_EQ(f.grades[9].params.size(), 10u);
  EXPECT_EQ(f.grades[0].params[0].qualifier, ">>>");
  EXPECT_EQ(f.grades[0].params[0].value, "123456789012345");
  EXPECT_EQ(f.grades[0].rgb[0], 255);
  EXPECT_EQ(f.grades[0].rgb[1], 0);
  EXPECT_EQ(f.grades[0].rgb[2], 7);
  // A negative PARAMS count gives an empty parameter list. at(0) throws and fails the test if the
  // grade itself was dropped.
  EXPECT_EQ(ParseGradeFile("[GRADES]\nCOUNT = 1\n[GRADE_0]\nPARAMS = -3\n").grades.at(0).params.size(), 0u);
}

// Only the final path component's last extension is replaced, so dots in folder names are left
// alone with either separator. An existing .grd in any letter case is kept as written.
TEST(GradeExtension, WorksOnTheFileNameOnly) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"Gold", "Gold.grd"},
      {"Gold.txt", "Gold.grd"},
      {"Gold.grd", "Gold.grd"},
      {"Gold.GRD", "Gold.GRD"},
      {"Gold.v2.txt", "Gold.v2.grd"},
      {"/srv/srv.d/MERVO_override\\Config\\Gold", "/srv/srv.d/MERVO_override\\Config\\Gold.grd"},
      {"a.b/c.d\\Gold.txt", "a.b/c.d\\Gold.grd"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithGradeExtension(c.path), c.expected) << c.path;
}

// The dot in the folder name must not be taken as the extension, which would cut the path and
// create srv.grd beside the folder.
TEST_F(GradeFileTest, WritesIntoADottedFolder) {
  ASSERT_TRUE(WriteGradeFile(folder_ + "/srv.d/Config/Gold", GradeFile()));
  EXPECT_EQ(ReadFile("srv.d/Config/Gold.grd"), Golden("grade_empty.grd"));
  EXPECT_FALSE(fs::Exists(folder_ + "/srv.grd"));
}

// Names come back without extension, and .grd files match in either case. Other extensions and a
// folder named like a grade file are skipped. A file without PROTOCOL counts as protocol 0, and a
// missing folder gives an empty list.
TEST_F(GradeFileTest, ListsByProtocol) {
  GradeFile scsi, nvme;
  scsi.protocol = 1;
  nvme.protocol = 2;
  WriteFile("MERVO_override/Config/Ata.grd", FormatGradeFile(GradeFile()));
  WriteFile("MERVO_override/Config/Scsi.grd", FormatGradeFile(scsi));
  WriteFile("MERVO_override/Config/nvme.GRD", FormatGradeFile(nvme));
  WriteFile("MERVO_override/Config/NoProtocol.grd", "[GRADES]\r\nCOUNT = 0\r\n");
  WriteFile("MERVO_override/Config/Other.ini", FormatGradeFile(GradeFile()));
  WriteFile("MERVO_override/Config/Folder.grd/x", "");
  EXPECT_EQ(ListGradeFiles(GradeFolder(), 0), (std::vector<std::string>{"Ata", "NoProtocol"}));
  EXPECT_EQ(ListGradeFiles(GradeFolder(), 1), (std::vector<std::string>{"Scsi"}));
  EXPECT_EQ(ListGradeFiles(GradeFolder(), 2), (std::vector<std::string>{"nvme"}));
  EXPECT_TRUE(ListGradeFiles(folder_ + "/missing", 0).empty());
}

// With the override folder cleared, GradeFolder falls back to the relative config folder.
TEST_F(GradeFileTest, FolderWithoutOverrideIsTheWorkingConfig) {
  State().override_folder.clear();
  EXPECT_EQ(GradeFolder(), "config");
}

}  // namespace
