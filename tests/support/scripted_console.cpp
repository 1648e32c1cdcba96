/*
 * A test console that installs itself as the process console for its lifetime and records every
 * call under one mutex. Questions take their answers from a queue the test fills in advance. The
 * getters return copies, so a test can read them while other threads still call the console.
 */
#include "support/scripted_console.h"

// SetConsole installs this object on construction, and the destructor sets it back to null.
ScriptedConsole::ScriptedConsole() { SetConsole(this); }

ScriptedConsole::~ScriptedConsole() { SetConsole(nullptr); }

void ScriptedConsole::Answer(::Answer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back(answer);
}

void ScriptedConsole::SetTitle(const std::string& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  title_ = title;
}

void ScriptedConsole::SetStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = text;
}

void ScriptedConsole::Notify(const std::string& title, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Notices are recorded as boxes with question false, and questions with true, all in call order.
  boxes_.push_back({title, text, false});
}

::Answer ScriptedConsole::Ask(const std::string& title, const std::string& text, Buttons,
                              ::Answer safe_default) {
  std::lock_guard<std::mutex> lock(mutex_);
  boxes_.push_back({title, text, true});
  // Once the script is used up, the caller's safe default is returned, and the box is still
  // recorded.
  if (answers_.empty()) return safe_default;
  ::Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

void ScriptedConsole::SetMenuCheck(int command, bool checked) {
  std::lock_guard<std::mutex> lock(mutex_);
  checks_.emplace_back(command, checked);
}

void ScriptedConsole::SetMenuGrey(int command, bool greyed) {
  std::lock_guard<std::mutex> lock(mutex_);
  greys_.emplace_back(command, greyed);
}

void ScriptedConsole::OpenDocument(const std::string& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  documents_.push_back(target);
}

std::vector<ScriptedConsole::Box> ScriptedConsole::Boxes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

std::string ScriptedConsole::Title() {
  std::lock_guard<std::mutex> lock(mutex_);
  return title_;
}

std::string ScriptedConsole::Status() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

bool ScriptedConsole::Checked(int command) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The last recorded call for the command wins, so (5, true) then (5, false) reads false; a
  // command never set reads false.
  bool value = false;
  for (const auto& c : checks_) {
    if (c.first == command) value = c.second;
  }
  return value;
}

bool ScriptedConsole::Greyed(int command) {
  std::lock_guard<std::mutex> lock(mutex_);
  // As with Checked, the latest state recorded for the command decides, and an unknown command
  // reads false.
  bool value = false;
  for (const auto& g : greys_) {
    if (g.first == command) value = g.second;
  }
  return value;
}

std::vector<std::string> ScriptedConsole::Documents() {
  std::lock_guard<std::mutex> lock(mutex_);
  return documents_;
}
