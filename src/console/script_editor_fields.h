// The fields of the script editor window for a given state of it: the script file, the line
// being written, the script's lines and the test run.
#pragma once

#include <string>
#include <vector>

#include "console/script_line_builder.h"
#include "foundation/panel_model.h"

// What the window holds at one moment, copied out of it to draw.
struct ScriptEditorView {
  std::vector<std::string> scripts;  // the ".api" and ".cfg" files of the scripts folder
  std::string name;                  // the file being edited; "" for a new script
  ScriptKind kind = ScriptKind::kHttp;
  std::string type = "MYSQL";
  std::vector<std::string> lines;
  int chosen = -1;
  ScriptLineDraft draft;
  bool changed = false;  // lines or type differ from the file
  std::string message;   // what the last save or check said
  std::vector<std::string> names;  // the grouped name list of ScriptNameList
  bool running = false;
  int running_line = -1;
  std::string run_message;
};

// The entries of the script kind and database type choices.
const std::vector<std::string>& ScriptKindChoices();
const std::vector<std::string>& ScriptTypeChoices();

// "07": a line's number as its key in the file ("LINE_07") and fault messages give it.
std::string ScriptLineNumber(int index);

std::vector<PanelField> ScriptEditorFields(const ScriptEditorView& view);
