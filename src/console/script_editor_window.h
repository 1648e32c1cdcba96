// The "Database Scripting" window: script files opened, edited line by line, saved, deleted
// and test-run, with the last debug log.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "console/database_mappings.h"
#include "console/panels.h"
#include "console/script_editor_fields.h"
#include "console/script_test_run.h"

constexpr const char* kScriptEditorName = "Database Scripting";

class ScriptEditorWindow {
 public:
  std::vector<PanelField> Fields();
  std::string Command(const std::string& command, const PanelArgs& args);
  // Back to an empty new script; a test run still going finishes on its own.
  void Reset();
  bool TestRunning();

 private:
  std::string Set(const std::string& key, const std::string& value);
  std::string SetDraft(const std::string& key, const std::string& value);
  std::string Run(const std::string& button, const std::string& argument);
  std::string EditLines(const std::string& button);
  PanelRefusal EditLinesLocked(const std::string& button);  // mutex_ held
  std::string Open(const std::string& name);
  bool Save(const std::string& name);  // shows why when it cannot
  std::string SaveAs(const std::string& argument);
  std::string DeleteScript();
  std::string StartTestRun();

  std::mutex mutex_;
  ScriptEditorView state_;  // its file list, names and run state are filled only when drawn
  ScriptTestRun test_run_;
};

ScriptEditorWindow& GetScriptEditorWindow();

// The ".api" and then the ".cfg" files of the scripts folder.
std::vector<std::string> ScriptFileNames();

// Publishes the window's model to the console under kScriptEditorName.
void RegisterScriptEditorWindow();
