#include "console/grading_window_fields.h"
#include "console/panels.h"
#include "console/profile_windows.h"
#include "console/reporting_fields.h"
#include "platform/console.h"
#include "profiles/grade_editor.h"
#include "profiles/pxe_windows.h"

namespace {

std::vector<PanelField> Fields() {
  GradeEditor& editor = GetGradeEditor();
  // A window shown before the panel opened it starts in its opening state.
  if (!editor.Opened()) editor.Open();
  return GradingWindowFields(editor.View());
}

// A list position, or -1 for none.
bool ReadPosition(const std::string& value, int& position) {
  if (value == "-1") {
    position = -1;
    return true;
  }
  return ParseCount(value, 100000, position);
}

// A field change; "" when taken or refused in a box, else what was wrong.
std::string Set(const std::string& key, const std::string& value) {
  GradeEditor& e = GetGradeEditor();
  // Text fields: a refused value has been explained in a box.
  if (key == "SEEK") return e.SetSeek(value), "";
  if (key == "RNDWRT") return e.SetRndWrt(value), "";
  if (key == "COLOR") return e.SetColour(value), "";
  if (key == "GRADE_NAME") return e.SetGradeName(value), "";
  if (key == "LIMIT") return e.SetLimit(value), "";
  if (key == "PRETEST_SMART") return e.SetPretestSmart(value == "1"), "";
  if (key == "PREVAL_SPEEDS") return e.SetPrevalSpeeds(value == "1"), "";
  int n = 0;
  if (!ReadPosition(value, n)) return "not a list position: " + value;
  bool taken = false;
  if (key == "DRIVE_TYPE") taken = e.ChooseDriveType(n);
  else if (key == "GRADE_FILE") taken = e.ChooseFile(n);
  else if (key == "HEALTH_TYPE") taken = e.SetHealthType(n);
  else if (key == "DIAGNOSTIC") taken = e.SetDiagnostic(n);
  else if (key == "GRADES") taken = e.ChooseGrade(n);
  else if (key == "PARAMS") taken = e.ChooseParameter(n);
  else if (key == "FONT") taken = (n == 0 || n == 1) && e.SetBlackFont(n == 1);
  else if (key == "ACTION") taken = e.SetAction(n);
  else if (key == "PARAMETER") taken = e.SetParameterRow(n);
  else if (key == "PARAM_TYPE") taken = e.SetParameterType(n);
  else if (key == "QUALIFIER") taken = e.SetQualifier(n);
  else return "no such field " + key;
  return taken ? "" : "no such entry";
}

std::string Run(const std::string& button, const std::string& argument) {
  GradeEditor& e = GetGradeEditor();
  // A button that did nothing has said why in a box, or had nothing to act on.
  if (button == "duplicate") e.Duplicate(argument);
  else if (button == "grade_add") e.AddGrade();
  else if (button == "grade_update") e.UpdateGrade();
  else if (button == "grade_delete") e.DeleteGrade();
  else if (button == "grade_up") e.MoveGradeUp();
  else if (button == "grade_down") e.MoveGradeDown();
  else if (button == "param_add") e.AddParameter();
  else if (button == "param_update") e.UpdateParameter();
  else if (button == "param_delete") e.DeleteParameter();
  else return "no such button " + button;
  return "";
}

std::string Command(const std::string& command, const PanelArgs& args) {
  std::string error;
  if (command == "set") error = Set(PanelArg(args, "key"), PanelArg(args, "value"));
  else if (command == "run") error = Run(PanelArg(args, "button"), PanelArg(args, "argument"));
  else return "unknown command " + command;
  // A refused value is shown again as stored.
  GetConsole().PanelChanged(kGradingPanelName);
  return error;
}

bool Picture(const std::string& key, std::string& bytes, std::string& type) {
  if (key != "SAMPLE") return false;
  bytes = GradeSampleSvg(GetGradeEditor().View());
  type = "image/svg+xml";
  return true;
}

}  // namespace

void RegisterGradingWindow() {
  PanelModel model{Fields, Command};
  model.picture = Picture;
  RegisterPanel(kGradingPanelName, std::move(model));
}
