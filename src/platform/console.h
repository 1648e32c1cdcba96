// What the core says to the operator: title, status line, boxes, menu states and panel
// changes. Core code never touches HTTP or HTML; the web console and the headless console
// implement this.
#pragma once

#include <string>

enum class Buttons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class Answer { kOk, kCancel, kYes, kNo };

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
  virtual void SetMenuCheck(int command, bool checked) = 0;
  virtual void SetMenuGrey(int command, bool greyed) = 0;
  virtual void PanelChanged(const std::string& panel) = 0;
  // Shows a file or web address to the operator (a new browser tab in the web console).
  virtual void OpenDocument(const std::string& target) = 0;
};

// The console in use. Set once at start, before any thread that speaks to it.
Console& GetConsole();
void SetConsole(Console* console);
