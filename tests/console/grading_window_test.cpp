/*
 * Checks the panel fields and the sample picture that the grading window builds from a
 * GradeEditorView: labels by drive type, which buttons are enabled for the current grade and
 * parameter selection, how the list rows are shown, and the SVG colours.
 */
#include "console/grading_window_fields.h"

#include <gtest/gtest.h>

#include "support/panel_fields.h"

namespace {

// Two grades give a first and a last entry to test moving up and down. Only B has a parameter.
GradeEditorView TwoGrades() {
  GradeEditorView v;
  v.path = "Config\\A.grd";
  Grade a, b;
  a.name = "A";
  b.name = "B";
  b.params = {{"HEALTH", "", "SCORE", ">", "80.0", 500}};
  v.record.grades = {a, b};
  return v;
}

TEST(GradingWindow, LabelsFollowTheDriveTypeAndHealthNamesTheirCode) {
  const char* const labels[] = {"Current ATA Grading File", "Current SCSI Grading File", "Current NVME Grading File"};
  for (int type = 0; type < 3; ++type) {
    GradeEditorView v;
    v.drive_type = type;
    // Health code 3 is expected to show as "3", while code 0 is expected as list value "1".
    v.health_type = type == 1 ? 3 : 0;
    const std::vector<PanelField> f = GradingWindowFields(v);
    EXPECT_EQ(FindField(f, "GRADE_FILE")->label, labels[type]);
    // The list shows "ZPX Scalable" first: code 0 ("ZPX Legacy") is its second entry.
    EXPECT_EQ(FindField(f, "HEALTH_TYPE")->value, type == 1 ? "3" : "1");
  }
}

TEST(GradingWindow, ButtonsAreEnabledForWhatIsChosen) {
  const struct {
    int grade, parameter;
    bool update, up, down, param_add, param_delete;
  } cases[] = {
      {-1, -1, false, false, false, false, false},
      {0, -1, true, false, true, true, false},
      {1, -1, true, true, false, true, false},
      {1, 0, true, true, false, true, true},
  };
  // With no grade selected, only grade_add is enabled. The first grade can move down and the last
  // can move up. param_update and param_delete need a selected parameter, so they share one
  // column.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.grade << "/" << c.parameter);
    GradeEditorView v = TwoGrades();
    v.grade = c.grade;
    v.parameter = c.parameter;
    const std::vector<PanelField> f = GradingWindowFields(v);
    EXPECT_EQ(FindField(f, "grade_update")->enabled, c.update);
    EXPECT_EQ(FindField(f, "grade_up")->enabled, c.up);
    EXPECT_EQ(FindField(f, "grade_down")->enabled, c.down);
    EXPECT_EQ(FindField(f, "param_add")->enabled, c.param_add);
    EXPECT_EQ(FindField(f, "param_update")->enabled, c.param_delete);
    EXPECT_EQ(FindField(f, "param_delete")->enabled, c.param_delete);
    EXPECT_TRUE(FindField(f, "grade_add")->enabled);
  }
  GradeEditorView v = TwoGrades();
  v.grade = 1;
  const std::vector<PanelField> f = GradingWindowFields(v);
  EXPECT_EQ(FindField(f, "GRADES")->choices, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(FindField(f, "PARAMS")->choices,
            (std::vector<std::string>{"HEALTH                         SCORE  >  80.0"}));
  EXPECT_FALSE(FindField(f, "duplicate")->prompt.empty());
}

TEST(GradingWindow, TheSampleShowsTheColourWithTextInTheTextColour) {
  GradeEditorView v;
  v.rgb[0] = 0;
  v.rgb[1] = 128;
  v.rgb[2] = 255;
  v.black_font = true;
  const std::string black = GradeSampleSvg(v);
  // rgb 0, 128, 255 gives the hex bytes 00, 80 and FF, which is "#0080FF".
  EXPECT_NE(black.find("fill=\"#0080FF\""), std::string::npos) << black;
  EXPECT_NE(black.find("fill=\"#000000\""), std::string::npos) << black;
  EXPECT_NE(black.find(">Text</text>"), std::string::npos) << black;
  const std::string shown = FindField(GradingWindowFields(v), "SAMPLE")->value;
  v.black_font = false;
  EXPECT_NE(GradeSampleSvg(v).find("fill=\"#FFFFFF\""), std::string::npos);
  // The picture's version moves with the text colour, so the page fetches the new sample.
  EXPECT_NE(FindField(GradingWindowFields(v), "SAMPLE")->value, shown);
}

}  // namespace
