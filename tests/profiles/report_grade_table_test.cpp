// The grade tables of log reading: which names a log may give, where the file is found, what
// files are refused, the table kept once loaded, and the grade position of a log.
#include "profiles/report_grade_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "foundation/log.h"
#include "profile_fixture.h"

namespace {

// Builds a grade file: a GRADES header whose COUNT is the number of names unless count overrides
// it, then one GRADE_i section per name with a quoted NAME and trailing spaces. For example, names
// {"A","B"} with count "3" declare three grades but write only two sections.
std::string GradeText(const std::vector<std::string>& names, const std::string& count = "") {
  std::string text = "# grades\n[GRADES]\nVERSION         = 1\nCOUNT           = " +
                     (count.empty() ? std::to_string(names.size()) : count) + "\nPROTOCOL        = 0\n";
  for (size_t i = 0; i < names.size(); ++i) {
    text += "\n\n[GRADE_" + std::to_string(i) + "]\nNAME             = \"" + names[i] + "\"       \n";
  }
  return text;
}

class ReportGradeTableTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    ResetLogFirstWrite();
  }

  // A failed load is mapped to the single entry "(none)", so it can be told apart from a load that
  // gave an empty list. ata picks one of two tables, and each table keeps its own loaded copy.
  static std::vector<std::string> Names(const std::string& name, bool ata = true) {
    std::shared_ptr<const ReportGradeNames> grades = LoadReportGradeTable(name, ata);
    return grades ? *grades : std::vector<std::string>{"(none)"};
  }

  // Sets both access and modification time to whole seconds, so a test can rewrite a file without
  // the change check noticing. The ASSERT inside this void helper ends only the helper, not the
  // test.
  void SetModified(const std::string& path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder_ + "/" + path).c_str(), times, 0), 0);
  }
};

TEST_F(ReportGradeTableTest, NamesFollowCountHeldToTen) {
  // sizeof minus 1 drops only the terminating NUL, so the NUL inside the text is kept. The case
  // then shows that parsing goes on past it, giving an empty name for the missing GRADE_0 and "x"
  // for GRADE_1.
  static const char kBinary[] = "\x01\xff[GRADES]\0COUNT = 2\n[GRADE_1]\nNAME = \"x\"\n";
  const struct {
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {GradeText({"GRADE A", "GRADE B", "FAILED"}), {"GRADE A", "GRADE B", "FAILED"}},
      {GradeText({"A", "B"}, "-4"), {}},
      {GradeText({"A", "B"}, "1"), {"A"}},
      {GradeText({"A", "B"}, "3"), {"A", "B", ""}},  // a missing section gives an empty name
      {GradeText({"G0", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9", "G10", "G11"}, "99999999999"),
       {"G0", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"}},
      {"[GRADES]\nVERSION = 1\n", {}},
      {std::string(kBinary, sizeof kBinary - 1), {"", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseReportGradeNames(c.text), c.names) << c.text;
}

TEST_F(ReportGradeTableTest, BaseNamesAreFoundInTheOverrideConfigFirstThenTheServerConfig) {
  // Gold exists in both folders, so the override copy must win. Silver exists only in the server
  // config, so it is found there.
  WriteFile("MERVO_override/Config/Gold.grd", GradeText({"O1", "O2"}));
  WriteFile("config/Gold.grd", GradeText({"S1"}));
  WriteFile("config/Silver.grd", GradeText({"S1", "S2"}));
  // CRLF line endings parse the same as LF.
  WriteFile("MERVO_override/Config/Bronze.GRD", fs::ToCrLf(GradeText({"B1", "B2"})));
  WriteFile("MERVO_override/Config/Plain", GradeText({"P1"}));
  const struct {
    const char* name;
    std::vector<std::string> names;
  } cases[] = {
      {"Gold", {"O1", "O2"}},
      {"Gold.grd", {"O1", "O2"}},
      {"GOLD", {"O1", "O2"}},  // names compare ignoring case, as on the share
      {"Silver", {"S1", "S2"}},
      {"Bronze.GRD", {"B1", "B2"}},
      {"Plain", {"(none)"}},  // ".grd" is appended: "Plain.grd" does not exist
      {"Copper", {"(none)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(c.name), c.names) << c.name;
}

// A client may name the file with its own folder: only the last name counts, and it is looked
// up where every grade file is, never in the folder given.
TEST_F(ReportGradeTableTest, OnlyTheLastNameOfAPathIsLookedUp) {
  // Gold exists outside the grade folder and in a subfolder with other names, so any use of the
  // given folder would show up as "Outside" or "Below".
  WriteFile("MERVO_override/Config/Gold.grd", GradeText({"G1"}));
  WriteFile("MERVO_override/Gold.grd", GradeText({"Outside"}));
  WriteFile("MERVO_override/Config/Sub/Gold.grd", GradeText({"Below"}));
  WriteFile("MERVO_override/Config/Sub/Silver.grd", GradeText({"Below"}));
  WriteFile("elsewhere/Gold.grd", GradeText({"Outside"}));
  const struct {
    std::string name;
    std::vector<std::string> names;
  } cases[] = {
      {"config\\Gold.grd", {"G1"}},
      {"Config/Gold", {"G1"}},
      {"Sub\\Gold.grd", {"G1"}},
      {"../Gold", {"G1"}},
      {"..\\..\\Gold.grd", {"G1"}},
      {folder_ + "/elsewhere/Gold.grd", {"G1"}},
      {"C:\\grades\\Gold", {"G1"}},
      {"Sub\\Silver", {"(none)"}},
      {"config\\", {"(none)"}},
      {"config\\..", {"(none)"}},
      {"C:Gold", {"(none)"}},
      {"..", {"(none)"}},
      {"Gold\n", {"(none)"}},
      {"Go\tld", {"(none)"}},
      {"", {"(none)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(c.name), c.names) << c.name;
  // Refused lookups write this error end to the server log.
  EXPECT_NE(ReadFile("HBserver.log").find("-- done (error)\n"), std::string::npos);
}

TEST_F(ReportGradeTableTest, OnlyRegularFilesOfTwentyBytesTo64KiBInsideTheFolderLoad) {
  const std::string good = GradeText({"A"});
  // Padding with '#' makes Exact exactly kMaxReportGradeFileBytes long and Over one byte longer.
  WriteFile("MERVO_override/Config/Exact.grd", good + std::string(kMaxReportGradeFileBytes - good.size(), '#'));
  WriteFile("MERVO_override/Config/Over.grd", good + std::string(kMaxReportGradeFileBytes - good.size() + 1, '#'));
  WriteFile("MERVO_override/Config/Short.grd", std::string(19, '#'));
  WriteFile("MERVO_override/Config/Twenty.grd", std::string(20, '#'));
  WriteFile("MERVO_override/Config/Folder.grd/keep", good);
  ASSERT_EQ(::mkfifo((folder_ + "/MERVO_override/Config/Pipe.grd").c_str(), 0600), 0);
  WriteFile("elsewhere/Out.grd", good);
  ASSERT_EQ(::symlink((folder_ + "/elsewhere/Out.grd").c_str(), (folder_ + "/MERVO_override/Config/Out.grd").c_str()), 0);
  const struct {
    const char* name;
    std::vector<std::string> names;
  } cases[] = {
      {"Exact", {"A"}},   {"Over", {"(none)"}},   {"Short", {"(none)"}}, {"Twenty", {}},
      {"Folder", {"(none)"}}, {"Pipe", {"(none)"}}, {"Out", {"(none)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(c.name), c.names) << c.name;
}

TEST_F(ReportGradeTableTest, AFileIsReadOnceWhileUnchangedAndAgainWhenChanged) {
  // The OLD and NEW names have the same length, so the rewrite keeps the file size and only the
  // content changes.
  WriteFile("MERVO_override/Config/Gold.grd", GradeText({"OLD1", "OLD2"}));
  SetModified("MERVO_override/Config/Gold.grd", 1700000000);
  EXPECT_EQ(Names("Gold"), (std::vector<std::string>{"OLD1", "OLD2"}));
  // Rewritten in place with the same size and time: the table answers without reading it again.
  std::ofstream(folder_ + "/MERVO_override/Config/Gold.grd", std::ios::binary | std::ios::trunc)
      << GradeText({"NEW1", "NEW2"});
  SetModified("MERVO_override/Config/Gold.grd", 1700000000);
  EXPECT_EQ(Names("Gold.grd"), (std::vector<std::string>{"OLD1", "OLD2"}));
  // The other table has not loaded it yet.
  EXPECT_EQ(Names("Gold", false), (std::vector<std::string>{"NEW1", "NEW2"}));
  // A new modification time at the same size is enough to read the file again.
  SetModified("MERVO_override/Config/Gold.grd", 1700000100);
  EXPECT_EQ(Names("Gold"), (std::vector<std::string>{"NEW1", "NEW2"}));
}

TEST_F(ReportGradeTableTest, AFailedLoadKeepsTheTableAndIsTriedAgain) {
  WriteFile("MERVO_override/Config/Gold.grd", GradeText({"G1"}));
  EXPECT_EQ(Names("Gold"), std::vector<std::string>{"G1"});
  EXPECT_EQ(LoadReportGradeTable("Silver", true), nullptr);
  EXPECT_NE(ReadFile("HBserver.log").find("-- done (error)\n"), std::string::npos);
  // With no Silver list, the grade cannot match, and the position comes from the score: 500 minus
  // 87 from "87.6" gives 413.
  EXPECT_EQ(GradePositionOfLog("Silver", "G1", 8, "87.6", 23), 413);  // never graded by Gold's list
  WriteFile("MERVO_override/Config/Silver.grd", GradeText({"S1", "G1"}));
  // Loading Silver after its earlier failure neither disturbs Gold's table nor the earlier miss.
  EXPECT_EQ(Names("Silver"), (std::vector<std::string>{"S1", "G1"}));
  EXPECT_EQ(Names("Gold"), std::vector<std::string>{"G1"});
}

// A log holds at most 23 characters of its grade; a longer name of the file still matches it.
TEST_F(ReportGradeTableTest, LongGradeNamesMatchTheLogsGradeCutToItsLength) {
  const std::string first = "A - works, light scratches ok";  // 29 characters
  const std::string second = "B - works, heavy scratches ok";
  WriteFile("MERVO_override/Config/Long.grd", GradeText({first, second}));
  EXPECT_EQ(GradePositionOfLog("Long", second.substr(0, 23), 8, "90", 23), 1);
  EXPECT_EQ(GradePositionOfLog("Long", first.substr(0, 23), 8, "90", 23), 0);
  // A name cut to 22 characters is shorter than the 23 a log holds, so it does not match. It falls
  // back to the score: 500 - 90 = 410.
  EXPECT_EQ(GradePositionOfLog("Long", first.substr(0, 22), 8, "90", 23), 410);
}

TEST_F(ReportGradeTableTest, GradePositionRules) {
  // GRADE B appears twice so that the tests can check which index a repeated name gets.
  const ReportGradeNames grades = {"GRADE A", "GRADE B", "SelfDiag Fail", "GRADE B"};
  const struct {
    const ReportGradeNames* grades;
    const char* grade;
    const char* score;
    int position;
  } cases[] = {
      {&grades, "GRADE A", "10", 0},
      {&grades, "GRADE B", "10", 1},          // the first of equal names
      {&grades, "SelfDiag Fail", "10", 2},    // a listed name wins over the SelfDiag rule
      {&grades, "SelfDiag Error", "10", 1000},
      {&grades, "grade a", "87.6", 413},      // names match exactly
      {&grades, "GRADE A ", "87.6", 413},
      {&grades, "", "87.6", 413},
      {nullptr, "GRADE A", "87.6", 413},
      {nullptr, "SelfDiag", "87.6", 1000},
      {nullptr, "", "", 500},
      {nullptr, "", "n/a", 500},
      {nullptr, "", "-3.9", 503},             // truncated toward zero
      {nullptr, "", "100", 400},
      {nullptr, "", "nan", 500},
      {nullptr, "", "1e300", 500 - 1000000},  // held inside int
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GradePosition(c.grades, c.grade, c.score), c.position) << c.grade << " / " << c.score;
  }
}

TEST_F(ReportGradeTableTest, ThreadsReadingLogsOfDifferentFilesEachGetTheirOwnFilesGrades) {
  WriteFile("MERVO_override/Config/Gold.grd", GradeText({"G0", "G1", "G2"}));
  WriteFile("MERVO_override/Config/Silver.grd", GradeText({"S0", "S1"}));
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    // Four threads alternate between the two files for 200 lookups each. Gold's G2 must give 2 and
    // Silver's S1 must give 1, so any mix-up between the files' lists is counted in wrong.
    readers.emplace_back([&wrong, t] {
      for (int i = 0; i < 200; ++i) {
        bool gold = (i + t) % 2 == 0;
        int position = gold ? GradePositionOfLog("Gold", "G2", 8, "90", 23) : GradePositionOfLog("Silver", "S1", 8, "90", 23);
        if (position != (gold ? 2 : 1)) ++wrong;
      }
    });
  }
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
