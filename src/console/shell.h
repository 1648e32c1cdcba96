// The main window as a model: the seven panels of the button bar with their selection, the
// main menu and the system monitor menu, and the dispatch of menu commands. Free of any
// toolkit; the web console renders it and tests drive it directly.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct PanelRow {
  int row;
  const char* name;  // the button's tooltip
  int up_button;
  int down_button;
  int view_command;
  const char* form;
};

// The panel table in button-bar order.
const std::vector<PanelRow>& PanelRows();

struct MenuItem {
  int id;             // command identifier; 0 for a submenu heading
  std::string path;   // "View", "Configure/Operation Mode", ...
  std::string label;
};

const std::vector<MenuItem>& MainMenu();
const std::vector<MenuItem>& MonitorMenu();

// Items that show a document when chosen (the page opens a tab for them at once).
bool CommandOpensDocument(int command);

class Shell {
 public:
  // Selects the panel whose up button or View command is `identifier`; an unknown identifier
  // does nothing (false).
  bool SelectPanel(int identifier);
  int SelectedRow();
  int PreviousRow();

  // Runs a menu command: a View item selects its panel, anything else runs its registered
  // action. False when the command has no action in this version.
  bool Dispatch(int command);
  // Registers (or replaces) the action of a command.
  void Register(int command, std::function<void()> action);
  bool Available(int command);

 private:
  std::mutex mutex_;
  int selected_ = 0;
  int previous_ = 0;
  std::map<int, std::function<void()>> actions_;
};

Shell& GetShell();

// The tooltip of a command that has no action yet.
constexpr const char* kNotAvailable = "Not available in this version";
