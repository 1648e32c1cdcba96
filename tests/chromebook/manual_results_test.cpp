// Manual-test result documents: complete or not, and what they fill in.
#include <gtest/gtest.h>

#include "chromebook/post_parser.h"

namespace {

// Case two still counts as complete with no TOUCH key and a grade of "N/A". The last two cases
// fail on an empty SPK value and on a missing GRADE.
TEST(ManualResults, CompleteOnlyWithEveryComponentAndTheGrade) {
  struct Case {
    const char* json;
    bool complete;
  } cases[] = {
      {R"({"KB":"PASS","MIC":"PASS","SPK":"PASS","WEBCAM":"FAIL","DISPLAY":"PASS","TOUCH":"PASS","GRADE":"B",
          "GRADE_CATEGORIES":"2","GRADE_NAME_1":"Lid","GRADE_NUMBER_1":"2","GRADE_STRING_1":"Scratched",
          "GRADE_NAME_2":"Screen","GRADE_NUMBER_2":"1","GRADE_STRING_2":"Clean",
          "USER_FIELD_DATA":{"Job":"J-77"},"ASSETID":"AS-5","SN":"5CD1234XYZ"})",
       true},
      {R"({"KB":"PASS","MIC":"PASS","SPK":"PASS","WEBCAM":"PASS","DISPLAY":"PASS","GRADE":"N/A"})", true},
      {R"({"KB":"PASS","MIC":"PASS","SPK":"","WEBCAM":"PASS","DISPLAY":"PASS","GRADE":"A"})", false},
      {R"({"KB":"PASS","MIC":"PASS","SPK":"PASS","WEBCAM":"PASS","DISPLAY":"PASS"})", false},
  };
  RunContext ctx;
  // The second name, "Job", matches the key inside the first case's USER_FIELD_DATA, which maps
  // that data to this one field.
  ctx.profile.user_fields = {{"<PROMPT1:Job>", "Job"}};
  for (const Case& c : cases) {
    Slot slot;
    slot.record.serial_number = "5CD1234XYZ";
    // These are preset so the test can see whether parsing changes them; manual_tests becomes
    // "Done" only for a complete document.
    slot.manual_tests = "Incomplete";
    slot.condition_grade = "Need";
    std::string log;
    EXPECT_EQ(ParseChromebookTestData(slot, 7, c.json, ctx, log), c.complete) << c.json;
    EXPECT_EQ(slot.manual_tests, c.complete ? "Done" : "Incomplete");
    // The log line carries the index 7 and the serial; the slot has no manufacturer, which leaves
    // two spaces before the dash.
    EXPECT_NE(log.find("IDX 7, SN 5CD1234XYZ, Mfg  - Parsed JSON Data\n"), std::string::npos);
    EXPECT_NE(log.find("5CD1234XYZ HTTP_ParseChromebookTestData() completed\n"), std::string::npos);
  }
  Slot slot;
  std::string log;
  // Parsing the full document into a fresh slot copies the grade, webcam result and asset id,
  // turns GRADE_NUMBER_1 "2" into the int 2, and gives one user-field value per profile field.
  ASSERT_TRUE(ParseChromebookTestData(slot, 0, cases[0].json, ctx, log));
  EXPECT_EQ(slot.condition_grade, "B");
  EXPECT_EQ(slot.record.webcam, "FAIL");
  EXPECT_EQ(slot.record.asset_id, "AS-5");
  ASSERT_EQ(slot.record.condition_answers.size(), 2u);
  EXPECT_EQ(slot.record.condition_answers[0].name, "Lid");
  EXPECT_EQ(slot.record.condition_answers[0].number, 2);
  EXPECT_EQ(slot.record.condition_answers[1].text, "Clean");
  ASSERT_EQ(slot.record.user_field_values.size(), 1u);
  EXPECT_EQ(slot.record.user_field_values[0], "J-77");
}

}  // namespace
