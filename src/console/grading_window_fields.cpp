/*
 * Turns a grade editor view into the grading window's ordered field list and draws the grade's
 * colour sample as SVG. The fields fall into five groups in page order. Selections and button
 * states depend on whether the view's grade and parameter positions fall inside the record's
 * lists, so a position outside them shows as nothing chosen, with the buttons that need it
 * disabled.
 */
#include "console/grading_window_fields.h"

#include <string>

#include "foundation/log.h"

namespace {

// Indexed by v.drive_type, so only drive types 0 to 2 have a label.
const char* const kFileLabels[] = {"Current ATA Grading File", "Current SCSI Grading File",
                                   "Current NVME Grading File"};

// The value is the chosen position as text, "-1" when nothing is chosen.
PanelField Choice(const std::string& key, const std::string& label, const std::string& group,
                  const std::vector<std::string>& choices, int chosen, const std::string& tooltip) {
  PanelField f = MakePanelField(key, label, group, FieldKind::kChoice, std::to_string(chosen), tooltip);
  f.choices = choices;
  return f;
}

// A button carries no value; enabled false greys it out.
PanelField Button(const std::string& key, const std::string& label, const std::string& group, bool enabled,
                  const std::string& tooltip = {}) {
  PanelField f = MakePanelField(key, label, group, FieldKind::kButton, {}, tooltip);
  f.enabled = enabled;
  return f;
}

// Returns the first matching position, or -1 when the entry is absent.
int Position(const std::vector<std::string>& list, const std::string& entry) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == entry) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::vector<PanelField> GradingWindowFields(const GradeEditorView& v) {
  const GradeFile& r = v.record;
  // This bounds check is what makes the r.grades[v.grade] read below valid.
  const bool grade_chosen = v.grade >= 0 && v.grade < static_cast<int>(r.grades.size());
  const int grade_count = static_cast<int>(r.grades.size());
  std::vector<std::string> grade_rows;
  for (const Grade& g : r.grades) grade_rows.push_back(g.name);
  std::vector<std::string> param_rows;
  // Parameters are listed only for a chosen grade; otherwise param_rows stays empty, so
  // param_chosen is false.
  if (grade_chosen) {
    for (const GradeParameter& p : r.grades[v.grade].params) param_rows.push_back(GradeParameterListRow(p));
  }
  const bool param_chosen = v.parameter >= 0 && v.parameter < static_cast<int>(param_rows.size());

  std::vector<PanelField> f;
  const char* group = "Grade File";
  f.push_back(Choice("DRIVE_TYPE", "Drive Type", group, kGradeDriveTypes, v.drive_type,
                     "Type of drive Grade Files currently being edited"));
  f.push_back(Choice("GRADE_FILE", kFileLabels[v.drive_type], group, v.files, v.file, "File being edited"));
  PanelField duplicate = Button("duplicate", "Duplicate", group, !v.path.empty(),
                                "Duplicate current Grade File as a new file");
  duplicate.prompt = "Save the Grade File as (name of the new .grd file)";
  f.push_back(duplicate);

  group = "Grading Tests";
  f.push_back(Choice("HEALTH_TYPE", "Health Score Type", group, kHealthTypeNames,
                     Position(kHealthTypeNames, HealthTypeName(v.health_type)), "Health Score algorithm to run"));
  f.push_back(Choice("DIAGNOSTIC", "Self Diagnostic Type", group, kDiagnosticNames, r.diagnostic,
                     "Type of Self-Diagnostic to run as part of Grading"));
  f.push_back(MakePanelField("SEEK", "Seek Test (sec)", group, FieldKind::kNumber, std::to_string(r.seek_ms)));
  f.push_back(MakePanelField("RNDWRT", "Rnd Wrt/Vfy Test (sec)", group, FieldKind::kNumber, std::to_string(r.rndwrt)));
  f.push_back(MakePanelField("PRETEST_SMART", "SMART Snapshot", group, FieldKind::kCheck, r.pretest_smart ? "1" : "0"));
  f.push_back(MakePanelField("PREVAL_SPEEDS", "Apply Preval Speeds to Health", group, FieldKind::kCheck,
                             r.preval_speeds ? "1" : "0"));

  group = "Grades";
  f.push_back(Choice("GRADES", "Grades (best to worst)", group, grade_rows, grade_chosen ? v.grade : -1,
                     "List of possible Grades from BEST to WORST"));
  f.push_back(Button("grade_delete", "Delete Grade", group, grade_chosen));
  // Move Up needs a grade above the chosen one, and Move Down needs one below; with 3 grades,
  // choosing grade 2 disables Move Down because 2 + 1 < 3 is false.
  f.push_back(Button("grade_up", "Move Up", group, grade_chosen && v.grade > 0));
  f.push_back(Button("grade_down", "Move Down", group, grade_chosen && v.grade + 1 < grade_count));
  f.push_back(Choice("PARAMS", "Parameters of the Grade", group, param_rows, param_chosen ? v.parameter : -1,
                     "List of Parameters to be tested for the selected Grade.  All must be TRUE."));
  f.push_back(Button("param_delete", "Delete Parameter", group, param_chosen));

  group = "Grade Setup";
  PanelField name = MakePanelField("GRADE_NAME", "Grade Name (ex: GRADE A)", group, FieldKind::kText, v.grade_name);
  f.push_back(name);
  f.push_back(MakePanelField("COLOR", "Color (red,green,blue)", group, FieldKind::kText,
                             FormatText("%d,%d,%d", v.rgb[0], v.rgb[1], v.rgb[2]),
                             "Press to choose a completed Color for this Grade"));
  // The picture's version is the colour and text colour it shows: it moves with either.
  f.push_back(MakePanelField("SAMPLE", "Sample", group, FieldKind::kPicture,
                             FormatText("%d-%d-%d-%d", v.rgb[0], v.rgb[1], v.rgb[2], v.black_font ? 1 : 0)));
  // Position 1 means a black font and 0 a white one, the same choice GradeSampleSvg draws.
  f.push_back(Choice("FONT", "Text Color", group, kGradeFontNames, v.black_font ? 1 : 0,
                     "White fonts work better on dark colors and Black fonts on lighter colors"));
  f.push_back(Choice("ACTION", "Action :", group, kGradeActions, v.action,
                     "If this Grade is selected, the drive will FAIL if set that way.  Only use this on the WORST "
                     "Grade."));
  // Adding a grade needs no selection, so Add Grade is always enabled.
  f.push_back(Button("grade_add", "Add Grade", group, true));
  f.push_back(Button("grade_update", "Update Grade", group, grade_chosen));

  group = "Parameter Setup ";
  f.push_back(Choice("PARAMETER", "Grade Parameter", group, v.parameter_rows, v.parameter_row,
                     "Name of the Property to test.  Custom allows you to enter any ID."));
  f.push_back(Choice("PARAM_TYPE", "Type", group, kParameterTypes, v.parameter_type, "Raw data or percentage Score"));
  f.push_back(Choice("QUALIFIER", "Qualifier", group, kParameterQualifiers, v.qualifier,
                     "Must be Less than or Greater than to be TRUE."));
  f.push_back(MakePanelField("LIMIT", "Limit", group, FieldKind::kText, v.limit,
                             "A decimal integer to compare against (Raw or Score)"));
  // A parameter belongs to a grade, so adding one needs a chosen grade.
  f.push_back(Button("param_add", "Add Parameter", group, grade_chosen));
  f.push_back(Button("param_update", "Update Parameter", group, param_chosen));
  return f;
}

// Each colour component is printed as two upper-case hex digits, so 255,128,0 fills the rectangle
// with #FF8000.
std::string GradeSampleSvg(const GradeEditorView& v) {
  const char* text = v.black_font ? "#000000" : "#FFFFFF";
  return FormatText(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"160\" height=\"40\" viewBox=\"0 0 160 40\">"
      "<rect x=\"0.5\" y=\"0.5\" width=\"159\" height=\"39\" fill=\"#%02X%02X%02X\" stroke=\"#808080\"/>"
      "<text x=\"80\" y=\"20\" fill=\"%s\" font-family=\"sans-serif\" font-size=\"16\" "
      "text-anchor=\"middle\" dominant-baseline=\"central\">Text</text></svg>",
      v.rgb[0], v.rgb[1], v.rgb[2], text);
}
