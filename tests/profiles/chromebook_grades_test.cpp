// The grades of a finished Chromebook: the condition grade from the answers' grade numbers
// and the functional grade from its tests.
#include "profiles/chromebook_grades.h"

#include "foundation/log.h"
#include "support/temp_folder.h"

namespace {

// Names are picked by position: grade number 0 selects "C9" and 9 selects "C0", so the ten entries
// cover the numbers 0 to 9.
const std::vector<std::string> kDefaultNames = {"C9", "C8", "C7", "C6", "C5", "C4", "C3", "C2", "C1", "C0"};

class ChromebookGradesTest : public TempFolderTest {
 protected:
  // The log is reset after the folder is made, so the checks below read HBserver.log lines written
  // during this test only.
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetLogFirstWrite();
  }
};

// The highest number picks the name at that index. For {2, 4, 1} the highest is 4, and
// kDefaultNames[4] is "C5". Any unanswered category (nullopt), or no categories at all, gives
// "Need". With the names {"Excellent", "Good"}, the numbers {1, 0} give index 1, "Good".
TEST_F(ChromebookGradesTest, ConditionGradeIsTheNameOfTheHighestNumberOnceEveryCategoryIsAnswered) {
  using N = std::vector<std::optional<int>>;
  const struct {
    N numbers;
    std::vector<std::string> names;
    const char* grade;
  } cases[] = {
      {{0}, kDefaultNames, "C9"},
      {{9}, kDefaultNames, "C0"},
      {{2, 4, 1}, kDefaultNames, "C5"},
      {{2, std::nullopt, 1}, kDefaultNames, "Need"},
      {{std::nullopt}, kDefaultNames, "Need"},
      {{}, kDefaultNames, "Need"},
      {{1, 0}, {"Excellent", "Good"}, "Good"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConditionGrade(c.numbers, c.names), c.grade);
}

// Valid indexes are 0 to 9. For {-5, -1} the highest is -1, so "-1" comes back. 10 equals the name
// count, so it is outside too. With no names at all, every number is outside.
TEST_F(ChromebookGradesTest, ANumberOutsideTheNamesGivesTheNumberAndALogLine) {
  const struct {
    std::vector<std::optional<int>> numbers;
    const char* grade;
    const char* line;
  } cases[] = {
      {{3, 20}, "20", "Condition grade 20 is outside the 10 grade names\n"},
      {{-1}, "-1", "Condition grade -1 is outside the 10 grade names\n"},
      {{-5, -1}, "-1", "Condition grade -1 is outside the 10 grade names\n"},
      {{10}, "10", "Condition grade 10 is outside the 10 grade names\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConditionGrade(c.numbers, kDefaultNames), c.grade);
    EXPECT_NE(ReadFile("HBserver.log").find(c.line), std::string::npos) << c.line;
  }
  EXPECT_EQ(ConditionGradeName(20, {}), "20");
}

// A result holding "FAIL" (case-sensitive, so "FAILED" counts and "Fail" does not) gives "F0",
// unless its paired status is "Missing Battery". Results "", "N/A", "Unsupported" and "NO_SUPPORT"
// count as not run. If nothing ran, the grade is "not tested". Otherwise it is passed_grade, or
// "F3" when passed_grade is empty.
TEST_F(ChromebookGradesTest, FunctionalGradeFromTheTestsRun) {
  const FunctionalTest pass{"PASS", ""};
  const FunctionalTest fail{"FAIL", ""};
  const struct {
    std::vector<FunctionalTest> tests;
    std::string passed_grade;
    const char* functional;
  } cases[] = {
      {{pass, fail, pass}, "F2", "F0"},
      {{pass, pass}, "F2", "F2"},
      {{pass}, "", "F3"},
      {{}, "F2", "not tested"},
      {{{"", ""}, {"N/A", ""}}, "F2", "not tested"},
      {{{"Unsupported", ""}, {"NO_SUPPORT", ""}}, "F2", "not tested"},  // the diagnostics could not run them
      {{{"Unsupported", ""}, pass}, "F2", "F2"},
      {{{"N/A", ""}, pass}, "F2", "F2"},
      {{{"FAILED", ""}}, "F2", "F0"},      // a result containing FAIL
      {{{"Fail", ""}}, "F2", "F2"},        // ran, and "Fail" is not "FAIL"
      {{pass, {"FAIL", "Missing Battery"}}, "F2", "F2"},  // the paired status says the part is missing
      {{pass, {"FAIL", "PASS"}}, "F2", "F0"},
      {{{"FAIL", "Missing Battery"}}, "F2", "F2"},
  };
  for (const auto& c : cases) {
    std::string log;
    EXPECT_EQ(SetFunctionalGrade(c.tests, c.passed_grade, "C5", log).functional, c.functional)
        << c.tests.size() << " tests, " << c.passed_grade;
  }
}

// An empty cosmetic grade becomes "not tested". One "** Cosmetic X, Functional Y **" line is
// appended after whatever the log already held.
TEST_F(ChromebookGradesTest, AnEmptyCosmeticGradeIsNotTestedAndBothAreLogged) {
  std::string log = "before\n";
  FunctionalGrades grades = SetFunctionalGrade({{"FAIL", ""}}, "F2", "", log);
  EXPECT_EQ(grades.cosmetic, "not tested");
  EXPECT_EQ(log, "before\n** Cosmetic not tested, Functional F0 **\n");
  log.clear();
  grades = SetFunctionalGrade({}, "F2", "B", log);
  EXPECT_EQ(grades.cosmetic, "B");
  EXPECT_EQ(log, "** Cosmetic B, Functional not tested **\n");
}

}  // namespace
