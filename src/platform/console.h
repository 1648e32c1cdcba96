// What the core says to the operator: title, status line, boxes, menu states and panel
// changes, and which console is in use. This is the interface's one home: every subsystem
// speaks to it, so it sits below them all. Core code never touches HTTP or HTML; the web
// console (src/console) and the headless console (foundation) implement it.
#pragma once

#include <string>
#include <vector>

enum class Buttons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class Answer { kOk, kCancel, kYes, kNo };

// One text field of a prompt window.
struct PromptField {
  std::string label;
  std::string value;      // shown first; the operator's text after OK
  size_t capacity = 259;  // longer texts are cut
  std::vector<std::string> choices;  // not empty: the value is picked from these texts
};

class Console {
 public:
  virtual ~Console() = default;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  // An OK box; never blocks the caller.
  virtual void Notify(const std::string& title, const std::string& text) = 0;
  // Blocks until an operator answers; with nobody to answer, `safe_default` at once.
  virtual Answer Ask(const std::string& title, const std::string& text, Buttons buttons,
                     Answer safe_default) = 0;
  // A prompt window with a description line ("" for none), text or choice fields and
  // OK/Cancel. Blocks like Ask; true with the fields filled on OK. Where nobody can answer,
  // Cancel (false) and the fields stay as they were.
  virtual bool AskFields(const std::string& title, const std::string& description, std::vector<PromptField>& fields);
  virtual void SetMenuCheck(int command, bool checked) = 0;
  virtual void SetMenuGrey(int command, bool greyed) = 0;
  virtual void PanelChanged(const std::string& panel) = 0;
  // Shows a file or web address to the operator (a new browser tab in the web console).
  virtual void OpenDocument(const std::string& target) = 0;
};

// The console in use. Set once at start, before any thread that speaks to it.
Console& GetConsole();
void SetConsole(Console* console);
