// The grades of a Chromebook run: the functional and cosmetic grades of its system record,
// and the condition grade of the edit window when a grade number has no name.
#include "chromebook/edit_window.h"
#include "chromebook/run_result.h"
#include "endpoint_stand_ins.h"
#include "panel_fixture.h"

namespace {

// A record whose tests all passed.
DeviceRecord Passed() {
  // Only these four results are "PASS"; turning disk_read to "FAIL" in the case table is enough to
  // move the functional grade from the profile's F2 to F0.
  DeviceRecord r;
  r.serial_number = "CB-1";
  r.disk_read = "PASS";
  r.memory_test_result = "PASS";
  r.kb = "PASS";
  r.cpu_stress = "PASS";
  return r;
}

// Health is fixed at 96 and known only when a battery is present, so the cases differ just in
// presence and drain result: a failed drain gives F0 only with "YES", and a drain of "N/A" alone
// still counts as not tested.
DeviceRecord WithBattery(DeviceRecord r, bool present, const std::string& drain) {
  r.battery_present = present ? "YES" : "NO";
  r.battery_health_known = present;
  r.battery_health = 96;
  r.battery_drain_result = drain;
  return r;
}

TestingStatus Graded(const DeviceRecord& record, int failed = 0, const std::string& condition_grade = "",
                     const std::string& functional_grade = "F2") {
  Slot slot;
  slot.record = record;
  slot.failed = failed;
  slot.condition_grade = condition_grade;
  RunContext ctx;
  ctx.profile.functional_grade = functional_grade;
  // Ten names indexed by grade number: answers whose highest grade is 4 take index 4, "C5", while
  // a grade of 20 has no name and is given as "20".
  ctx.profile.condition_grade_names = {"C9", "C8", "C7", "C6", "C5", "C4", "C3", "C2", "C1", "C0"};
  ChromebookRunRecords records;
  std::string log;
  BuildChromebookRecords(slot, ctx, RunEnd{"03/14/2025", "10:00:00", "00:10:00"}, records, log);
  // Every grading must log the functional grade step directly before the cosmetic one.
  EXPECT_NE(log.find("SetFunctionalGrade\n** Cosmetic "), std::string::npos) << log;
  return records.sys.testing;
}

// An empty profile grade gives F3, a default record with no results gives "not tested", and a slot
// with one failure but passing tests keeps F2.
TEST(ChromebookRecordGrades, FunctionalGradeFollowsTheTestsOfTheRun) {
  DeviceRecord failed_disk = Passed();
  failed_disk.disk_read = "FAIL";
  const struct {
    const char* name;
    TestingStatus testing;
    const char* functional;
  } cases[] = {
      {"all passed", Graded(Passed()), "F2"},
      {"profile without a grade", Graded(Passed(), 0, "", ""), "F3"},
      {"one failed", Graded(failed_disk), "F0"},
      {"no test run", Graded(DeviceRecord()), "not tested"},
      {"drain failed, battery missing", Graded(WithBattery(Passed(), false, "FAIL")), "F2"},
      {"drain failed, battery present", Graded(WithBattery(Passed(), true, "FAIL")), "F0"},
      {"drain only, not run", Graded(WithBattery(DeviceRecord(), true, "N/A")), "not tested"},
      {"run failed, tests passed", Graded(Passed(), 1), "F2"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.testing.functional_grade, c.functional) << c.name;
}

TEST(ChromebookRecordGrades, CosmeticGradeFromTheSlotTheAnswersOrNotTested) {
  DeviceRecord answered = Passed();
  answered.condition_answers = {{"Lid", 2, "Scratched"}, {"Screen", 4, "Cracked"}};
  DeviceRecord beyond = Passed();
  beyond.condition_answers = {{"Lid", 20, "Gone"}};
  // A slot grade other than "Need" is taken as it is; "Need" derives it from the answers, and no
  // answers with no slot grade give "not tested".
  EXPECT_EQ(Graded(answered, 0, "B").cosmetic_grade, "B");
  EXPECT_EQ(Graded(answered, 0, "Need").cosmetic_grade, "C5");
  EXPECT_EQ(Graded(beyond, 0, "Need").cosmetic_grade, "20");
  EXPECT_EQ(Graded(Passed()).cosmetic_grade, "not tested");
}

class ConditionGradeWindowTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Grades 0 or 7 for the lid and 1 or 2 for the screen, against three names A, B and C, so
    // numbers 0 to 2 have names and 7 has none; the profile points at this condition file.
    WriteFile("MERVO_override/SystemCondition/Grading.scnd",
              "[GENERAL]\nCATAGORIES   =  2\n"
              "\n\n[CATAGORY_0] \nNAME      = \"Lid\" \nMULTISEL  = 0 \nCHOICES   = 2 \n"
              "CHOICE0    = \"Clean\" \nGRADE0     = 0 \nCHOICE1    = \"Gone\" \nGRADE1     = 7 \n"
              "\n\n[CATAGORY_1] \nNAME      = \"Screen\" \nMULTISEL  = 0 \nCHOICES   = 2 \n"
              "CHOICE0    = \"Perfect\" \nGRADE0     = 1 \nCHOICE1    = \"Cracked\" \nGRADE1     = 2 \n");
    WriteFile("MERVO_override/SystemCondition/SysCndGrades.ini",
              "[SysCnd]\nGRADE_COUNT = 3\nGRADE_0 = \"A\"\nGRADE_1 = \"B\"\nGRADE_2 = \"C\"\n");
    UseProfile("SYSTEM_CONDITION_FILE = \"Grading\"\n");
  }
  void TearDown() override {
    CloseChromebookEditWindow();
    PanelTest::TearDown();
  }

  // Answers the two categories with the given choices; the condition grade afterwards.
  static std::string Answer(int lid, int screen) {
    // Slot 3 is reset to "Need" on every call, so an earlier answer's grade does not carry into
    // the next one.
    Put(3, [](Slot& s) { s.condition_grade = "Need"; });
    EXPECT_EQ(OpenChromebookEditWindow(EditMode::kCosmeticGrading, 3), "");
    EXPECT_TRUE(WithChromebookEditWindow([lid](ChromebookEditWindow& w) {
      EXPECT_EQ(w.SelectValues({lid}), "");
      return w.Update();
    }));
    // After the first of the two categories the grade is still "Need": it is only set once every
    // category is answered.
    EXPECT_EQ(Get(3).condition_grade, "Need");
    EXPECT_TRUE(WithChromebookEditWindow([screen](ChromebookEditWindow& w) {
      EXPECT_EQ(w.SelectValues({screen}), "");
      return w.Update();
    }));
    return Get(3).condition_grade;
  }
};

TEST_F(ConditionGradeWindowTest, TheHighestNumberNamesTheGradeOrIsGivenAsANumber) {
  // Clean (0) with Cracked (2) has highest grade 2, named "C"; Clean with Perfect (1) has 1, named
  // "B"; Gone (7) is past the three names, so "7" goes into both slot and record and is logged.
  EXPECT_EQ(Answer(0, 1), "C");
  EXPECT_EQ(Answer(0, 0), "B");
  // "Gone" has grade 7, beyond the three names.
  EXPECT_EQ(Answer(1, 1), "7");
  EXPECT_EQ(Get(3).record.cosmetic_grade, "7");
  EXPECT_NE(ReadFile("HBserver.log").find("Condition grade 7 is outside the 3 grade names\n"), std::string::npos);
}

}  // namespace
