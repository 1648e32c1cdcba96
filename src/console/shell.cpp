/*
 * Holds the button-bar panel table and the two menu tables as fixed data, and turns menu commands
 * into panel selections or registered actions. Dispatch first tries a command as a panel
 * identifier through SelectPanel, then looks it up among the actions Register stored; Available
 * answers the same question without running anything, for the menus the web console renders. The
 * selected and previous rows and the action map share one mutex, which is released before console
 * methods or actions run. One Shell lives behind GetShell.
 */
#include "console/shell.h"

#include "imaging/imaging_panel.h"
#include "platform/console.h"

namespace {

// Each entry's row equals its position in the vector, which SelectPanel relies on when it indexes
// kRows by previous_; its view_command matches the id of a View item in kMainMenu, e.g. row 2's
// 10052 is the Imaging Configuration item.
const std::vector<PanelRow> kRows = {
    {0, "HBserver", 10121, 10127, 10013, "HBSERVER_WIN"},
    {1, "PXE Configuration", 10122, 10128, 10015, "PXECFG"},
    {2, "Imaging Configuration", 10124, 10130, 10052, "IMAGINGCLIENT"},
    {3, "Device Driver Configuration", 10125, 10131, 10014, "CLIENT"},
    {4, "Database Configuration", 10126, 10132, 10051, "DATABASECLIENT"},
    {5, "Chromebook Configuration", 10564, 10565, 10561, "BURNINCLIENT"},
    {6, "Reporting Configuration", 10136, 10135, 10137, "REPORTCLIENT"},
};

// Listed in menu order, each path naming its submenu; the web console sends them unchanged, adding
// whether the shell can run each one and whether it opens a document.
const std::vector<MenuItem> kMainMenu = {
    {10013, "View", "HBserver"},
    {10015, "View", "PXE Configuration"},
    {10051, "View", "Database Configuration"},
    {10014, "View", "Device Driver Configuration"},
    {10052, "View", "Imaging Configuration"},
    {10561, "View", "ChromeBook Configuration"},
    {10137, "View", "Reporting"},
    {4000, "View", "Exit"},
    {10628, "Configure/Operation Mode", "PXE Server"},
    {10629, "Configure/Operation Mode", "Chromebook Server"},
    {10630, "Configure/Operation Mode", "Apple Server"},
    {4001, "Configure", "Check For Updates"},
    {4002, "Configure", "Set Location Data"},
    {4003, "Configure", "Set Client Prompt Values"},
    {10466, "Configure", "ERP Settings"},
    {10465, "Configure", "Marketplace Settings"},
    {4004, "Configure", "Erasure Method Mapping"},
    {4005, "Configure", "Secure Filter"},
    {10022, "Configure", "Launch Executable on Startup"},
    {10020, "Configure/Service", "Install Service"},
    {10019, "Configure/Service", "Uninstall Service"},
    {10018, "Configure/Service", "Start Service"},
    {10017, "Configure/Service", "Stop Service"},
    {10016, "Configure/Service", "Launch on Startup"},
    {10463, "Configure/Operator", "Login"},
    {10464, "Configure/Operator", "Logout"},
    {4008, "Configure/Other", "Upload Sys Info to Database"},
    {4009, "Configure/Other", "Upload Drive Info to Database"},
    {4010, "Configure/Other", "Get MERVOX - Beta"},
    {10582, "Configure/Other", "Get MERVOX - Previous 1"},
    {10583, "Configure/Other", "Get MERVOX - Previous 2"},
    {10027, "Help", "Version"},
    {4011, "Help", "Open Documentation"},
    {10487, "Help", "Open Notice"},
    {10488, "Help", "Open HBserver Changes"},
    {10396, "Help", "Support Request"},
    {10397, "Help", "Knowledge Base"},
    {10398, "Help", "Feature Request"},
    {4012, "Help", "Network setup information"},
    {4013, "Help", "View Error Log"},
};

const std::vector<MenuItem> kMonitorMenu = {
    {4014, "Settings", "Redraw Monitor"},
    {10416, "Settings", "Show Layout Control"},
    {10420, "Settings/System Display Text (1)", "Model"},
    {10421, "Settings/System Display Text (1)", "Serial Number"},
    {10422, "Settings/System Display Text (1)", "Asset Tag"},
    {10685, "Settings/System Display Text (1)", "MAC Address"},
    {10610, "Settings/System Display Text (1)", "Status"},
    {10423, "Settings/System Display Text (2)", "Model"},
    {10424, "Settings/System Display Text (2)", "Serial Number"},
    {10425, "Settings/System Display Text (2)", "Asset Tag"},
    {10426, "Settings/System Display Text (2)", "IP Address"},
    {10427, "Settings/System Display Text (2)", "Alias"},
    {10684, "Settings/System Display Text (2)", "MAC Address"},
    {10609, "Settings/System Display Text (2)", "Status"},
    {10500, "Settings/Maximum Remote Width", "Screen Width"},
    {10501, "Settings/Maximum Remote Width", "2560 pixels"},
    {10502, "Settings/Maximum Remote Width", "1920 pixels"},
    {10503, "Settings/Maximum Remote Width", "1280 pixels"},
    {10504, "Settings/Maximum Remote Width", "1024 pixels"},
    {10505, "Settings/Maximum Remote Width", "800 pixels"},
    {4015, "Settings/Network", "Switch Summary"},
};

}  // namespace

const std::vector<PanelRow>& PanelRows() { return kRows; }
const std::vector<MenuItem>& MainMenu() { return kMainMenu; }
const std::vector<MenuItem>& MonitorMenu() { return kMonitorMenu; }

// These are the Help items registered to open a file or a support page.
bool CommandOpensDocument(int command) {
  switch (command) {
    case 4011: case 10487: case 10488: case 10396: case 10397: case 10398: case 4013:
      return true;
    default:
      return false;
  }
}

// Only up_button and view_command are matched, never down_button; the identifiers are distinct
// across all rows, so at most one row matches.
bool Shell::SelectPanel(int identifier) {
  const PanelRow* found = nullptr;
  for (const PanelRow& row : kRows) {
    if (row.up_button == identifier || row.view_command == identifier) found = &row;
  }
  if (found == nullptr) return false;
  int old_view;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Choosing the row already shown still moves it into previous_; then old_view equals the new
    // view command, so the item is unchecked and at once checked again, and ends checked.
    previous_ = selected_;
    selected_ = found->row;
    old_view = kRows[static_cast<size_t>(previous_)].view_command;
  }
  // The imaging panel shows the files of the override folder as they are when it is chosen.
  if (found->row == 2) RefreshImagingPanel();
  // Console calls come after the shell lock is released, because the console's StateJson takes the
  // shell mutex while holding its own.
  Console& console = GetConsole();
  console.SetMenuCheck(old_view, false);
  console.SetMenuCheck(found->view_command, true);
  console.PanelChanged("shell");
  return true;
}

int Shell::SelectedRow() {
  std::lock_guard<std::mutex> lock(mutex_);
  return selected_;
}

int Shell::PreviousRow() {
  std::lock_guard<std::mutex> lock(mutex_);
  return previous_;
}

// A panel identifier never reaches the action map, so an action registered under a View command's
// id would never run.
bool Shell::Dispatch(int command) {
  if (SelectPanel(command)) return true;
  std::function<void()> action;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = actions_.find(command);
    if (it == actions_.end()) return false;
    // The action is copied and run outside the lock, so it may itself call Register, Dispatch or
    // SelectPanel without deadlock, and a Register replacing it meanwhile leaves the running copy
    // alone.
    action = it->second;
  }
  action();
  return true;
}

void Shell::Register(int command, std::function<void()> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  actions_[command] = std::move(action);
}

// Panel identifiers are always available; any other command only once an action is registered for
// it, even an empty one.
bool Shell::Available(int command) {
  for (const PanelRow& row : kRows) {
    if (row.view_command == command || row.up_button == command) return true;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return actions_.count(command) != 0;
}

Shell& GetShell() {
  // A function-local static is constructed once, on first use, even with concurrent callers.
  static Shell shell;
  return shell;
}
