/*
 * Builds the console's Chromebook panel as a list of PanelFields and runs the commands the panel
 * sends back. ChromebookPanelJson writes the panel as JSON: the server fields, the saved settings,
 * the test choices and the slot table, plus the edit window's fields when one is open, followed by
 * the status line and the raw slot list. RunChromebookPanelCommand maps each button or field
 * change to the Chromebook server, to a slot action or to the edit window. The branches handled
 * here return an empty text on success or a short error. RegisterChromebookPanel installs both
 * functions and chains onto the create_panel hook, so the panel's controls and profile are
 * reloaded each time the panel is created.
 */
#include "console/chromebook_panel.h"

#include <cctype>
#include <sstream>

#include "chromebook/chromebook_config.h"
#include "chromebook/device_actions.h"
#include "chromebook/edit_window.h"
#include "chromebook/endpoint.h"
#include "chromebook/profile_values.h"
#include "console/json_writer.h"
#include "console/panel_json.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "foundation/parts.h"
#include "monitor/remote_viewer.h"
#include "platform/console.h"
#include "platform/state.h"

namespace {

constexpr const char* kServerGroup = "ZPX Chromebook Server";
constexpr const char* kSettingsGroup = "Server Settings";
constexpr const char* kTestingGroup = "Testing";
constexpr const char* kDevicesGroup = "Chromebooks";
// Key of the slot table field. SetField treats a change to it as a selection, not a setting.
constexpr const char* kListKey = "list";


// `enabled` defaults to true. Callers pass a condition for buttons that apply only in some states.
PanelField Button(const std::string& key, const std::string& label, const std::string& group,
                  const std::string& tooltip, bool enabled = true) {
  PanelField f = MakePanelField(key, label, group, FieldKind::kButton, {}, tooltip);
  f.enabled = enabled;
  return f;
}

// Any non-zero value gives "1"; for example, 2 becomes "1".
std::string Flag(int value) { return value != 0 ? "1" : "0"; }

std::string ChosenPositions(const ChromebookSettings& cb, const std::vector<ChromebookTestEntry>& entries) {
  std::vector<bool> chosen;
  // Each entry's setting is read through its member pointer. For example, values 1, 0 and 5 give
  // {true, false, true}.
  for (const ChromebookTestEntry& e : entries) chosen.push_back(cb.*e.field != 0);
  return PositionsText(chosen);
}

// Kept in the entries' order, so positions from ChosenPositions line up with these choices.
std::vector<std::string> Labels(const std::vector<ChromebookTestEntry>& entries) {
  std::vector<std::string> labels;
  for (const ChromebookTestEntry& e : entries) labels.push_back(e.label);
  return labels;
}

void AddServerFields(std::vector<PanelField>& fields) {
  // Shown read-only, like the command line below.
  PanelField status = MakePanelField("status", "Status", kServerGroup, FieldKind::kText, ChromebookStatusLine());
  status.enabled = false;
  fields.push_back(status);
  const std::string address = CurrentRunContext().server_address;
  PanelField command = MakePanelField("device_command", "On each Chromebook, in a shell", kServerGroup, FieldKind::kText,
                             address.empty() ? "Set the Chromebook Server IP first" : "curl -s " + address + " | bash");
  command.enabled = false;
  fields.push_back(command);
  // Read once, so Start is enabled only while stopped and Stop only while running, never both.
  const bool running = ChromebookServerRunning();
  fields.push_back(Button("start", "Start", kServerGroup, "Starts the ZPX Chromebook Server", !running));
  fields.push_back(Button("stop", "Stop", kServerGroup, "Stops the ZPX Chromebook Server", running));
  fields.push_back(Button("clear", "Clear", kServerGroup, "Removes NOT BUSY Chromebooks from the List"));
  fields.push_back(Button("update", "Update", kServerGroup,
                          "Saves the current ZPX Chromebook Server configuration. Make sure to click this after any "
                          "changes you make."));
}

void AddSettingsFields(std::vector<PanelField>& fields, const ChromebookSettings& cb) {
  fields.push_back(MakePanelField("SERVER_IP", "Chromebook Server IP", kSettingsGroup, FieldKind::kText, cb.server_ip,
                         "The address of this server that every Chromebook script posts to"));
  // The value is the index of the saved profile in `choices`, or "-1" when no name matches.
  PanelField profile = MakePanelField("PXE_PROFILE", "Chromebook PXE Profile", kSettingsGroup, FieldKind::kChoice, "-1",
                             "The PXE profile whose values the Chromebook runs use");
  profile.choices = ChromebookProfileNames(State().override_folder);
  for (size_t i = 0; i < profile.choices.size(); ++i) {
    // If the name appears more than once, the last index wins.
    if (profile.choices[i] == cb.pxe_profile) profile.value = std::to_string(i);
  }
  // A saved profile missing from the folder's list is put first and selected, so it stays visible.
  // For example, saved "Old" with choices {A, B} gives {Old, A, B} and value "0".
  if (profile.value == "-1" && !cb.pxe_profile.empty()) {
    profile.choices.insert(profile.choices.begin(), cb.pxe_profile);
    profile.value = "0";
  }
  fields.push_back(profile);
  fields.push_back(MakePanelField("AUTOSTART", "Launch Chromebook Server on Startup", kSettingsGroup, FieldKind::kCheck,
                         Flag(cb.autostart)));
  fields.push_back(MakePanelField("ENABLE_DEBUG", "Debugging Mode (fills error log with info)", kSettingsGroup,
                         FieldKind::kCheck, Flag(cb.enable_debug)));
  fields.push_back(MakePanelField("AUTOREBOOT", "Reboot when complete", kSettingsGroup, FieldKind::kCheck, Flag(cb.autoreboot)));
  fields.push_back(MakePanelField("FAIL_ENROLLMENT", "Fail if Enrolled", kSettingsGroup, FieldKind::kCheck,
                         Flag(cb.fail_enrollment)));
}

void AddTestingFields(std::vector<PanelField>& fields, const ChromebookSettings& cb) {
  PanelField automated = MakePanelField("AUTOMATED_TESTS", "Automated Testing", kTestingGroup, FieldKind::kMulti,
                               ChosenPositions(cb, AutomatedTestEntries()));
  automated.choices = Labels(AutomatedTestEntries());
  fields.push_back(automated);
  PanelField manual = MakePanelField("MANUAL_TESTS", "Manual Testing (web-based)", kTestingGroup, FieldKind::kMulti,
                            ChosenPositions(cb, ManualTestEntries()));
  manual.choices = Labels(ManualTestEntries());
  fields.push_back(manual);
  // Numeric settings are shown as their decimal text.
  fields.push_back(MakePanelField("BATTERY_TIME", "Battery Test (s)", kTestingGroup, FieldKind::kNumber,
                         std::to_string(cb.battery_time), "Seconds of battery drain (up to 4 digits)"));
  fields.push_back(MakePanelField("BATTERY_PCNT", "Max Drain (%)", kTestingGroup, FieldKind::kNumber,
                         std::to_string(cb.battery_pcnt), "The largest allowed drain, 0 to 100 percent"));
  fields.push_back(MakePanelField("BATTERY_PROMPT", "Prompt To Unplug Power Cable", kTestingGroup, FieldKind::kCheck,
                         Flag(cb.battery_prompt)));
  fields.push_back(MakePanelField("CPU_TEST_TIME", "CPU Test (s)", kTestingGroup, FieldKind::kNumber,
                         std::to_string(cb.cpu_test_time), "Seconds shared by the CPU routines (up to 4 digits)"));
  fields.push_back(MakePanelField("MEMORY_PCNT", "Memtest (%)", kTestingGroup, FieldKind::kNumber,
                         std::to_string(cb.memory_pcnt), "The share of free memory the memory test takes, 1 to 100"));
  // The stored number is used directly as the choice index.
  PanelField update = MakePanelField("UPDATE_CHROMEOS", "Auto Update Chrome OS", kTestingGroup, FieldKind::kChoice,
                            std::to_string(cb.update_chromeos), "When the device updates its operating system");
  update.choices = UpdateChromeOsChoices();
  fields.push_back(update);
}

void AddDeviceFields(std::vector<PanelField>& fields) {
  PanelField list = MakePanelField(kListKey, "Chromebook slots", kDevicesGroup, FieldKind::kTable);
  // Also fills the table's columns and row keys.
  list.rows = SlotListRows(ChromebookSlotList(), list.columns, list.row_keys);
  const int selected = SelectedChromebookSlot();
  // With no selection the value is empty.
  list.value = selected < 0 ? std::string() : std::to_string(selected);
  fields.push_back(list);
  // The current profile decides whether the cosmetic-grading and user-fields buttons are enabled.
  const ChromebookProfile profile = CurrentRunContext().profile;
  fields.push_back(Button("stopslot", "Stop Slot", kDevicesGroup,
                          "This stops the loop that searches for manual test results on selected Chromebook and "
                          "allows the slot to be reused."));
  fields.push_back(Button("log", "View Log", kDevicesGroup,
                          "Allows users to use View the Storage Device Log for the selected Chromebook."));
  fields.push_back(Button("report", "View Report", kDevicesGroup,
                          "Allows users to view the most Recent Report for the selected Chromebook"));
  fields.push_back(Button("label", "Print Label", kDevicesGroup,
                          "Prints the label defined by the label template in the selected Chromebook PXE Profile"));
  fields.push_back(Button("delete", "Delete Logs", kDevicesGroup,
                          "Deletes ALL existing logs for the selected Chromebook allowing it to be re-run."));
  fields.push_back(Button("sysinfo", "System Information", kDevicesGroup,
                          "Allows users to edit certain fields that may not be reported correctly by some "
                          "Chromebooks."));
  fields.push_back(Button("cosmetic", "Cosmetic Grading", kDevicesGroup,
                          "Allows users to enter in Cosmetic Grading information for the selected asset.",
                          CosmeticGradingAvailable(profile)));
  fields.push_back(Button("userfields", "User Fields", kDevicesGroup,
                          "Allows users to enter in data for custom fields (Job, PO, Customer, AssetID etc.) for the "
                          "selected Chromebook.",
                          UserFieldsAvailable(profile)));
  fields.push_back(Button("viewer", "Viewer", kDevicesGroup,
                          "Opens Panorel to view dozens of systems on screen simultaneously"));
  fields.push_back(Button("help", "Help", kDevicesGroup, "Opens ZPX Chromebook Server documentation."));
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  // CRLF goes between lines and not after the last; {"a", "b"} gives "a\r\nb".
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

void AddEditWindowFields(std::vector<PanelField>& fields, const EditWindowView& view) {
  const EditWindowTexts& texts = EditTexts(view.mode);
  // For example, a title "X" with slot 3 gives the group "X (slot 3)".
  const std::string group = std::string(texts.title) + " (slot " + std::to_string(view.slot) + ")";
  fields.push_back(MakePanelField("edit_heading", texts.heading, group, FieldKind::kNotice, JoinLines(texts.lines)));
  PanelField list = MakePanelField("edit_field", texts.field_caption, group, FieldKind::kTable);
  list.value = view.selected_field < 0 ? std::string() : std::to_string(view.selected_field);
  // In cosmetic mode the table lists only field names. Their values appear as a separate choice
  // field once a field is selected.
  const bool cosmetic = view.mode == EditMode::kCosmeticGrading;
  list.columns = {texts.field_caption};
  if (!cosmetic) list.columns.push_back(texts.value_caption);
  for (size_t i = 0; i < view.fields.size(); ++i) {
    std::vector<std::string> row{view.fields[i]};
    // When there are fewer values than fields, the missing ones show as empty.
    if (!cosmetic) row.push_back(i < view.values.size() ? view.values[i] : std::string());
    list.rows.push_back(row);
    list.row_keys.push_back(std::to_string(i));
  }
  fields.push_back(list);
  if (cosmetic && view.selected_field >= 0) {
    PanelField values = MakePanelField("edit_values", texts.value_caption, group,
                              view.multiple ? FieldKind::kMulti : FieldKind::kChoice);
    values.choices = view.values;
    std::string chosen;
    for (int v : view.selected_values) chosen += (chosen.empty() ? "" : ",") + std::to_string(v);
    // Positions are joined with commas; {2, 4} gives "2,4", and nothing chosen gives "-1".
    values.value = chosen.empty() ? "-1" : chosen;
    fields.push_back(values);
  }
  PanelField text = MakePanelField("edit_text", cosmetic ? "Typed value" : "Value", group, FieldKind::kText, view.text);
  // The text field is added only while the view asks for it.
  if (view.text_shown) fields.push_back(text);
  // The apply-to-all check exists only in user-fields mode.
  if (view.mode == EditMode::kUserFields) {
    fields.push_back(MakePanelField("edit_apply_all", "Apply to ALL Chromebooks", group, FieldKind::kCheck,
                           Flag(view.apply_to_all ? 1 : 0)));
  }
  fields.push_back(Button("edit_update", "Update", group, "Takes the value for the selected field"));
  fields.push_back(Button("edit_commit", "Commit", group, "Commits the changes and closes the window"));
  fields.push_back(Button("edit_close", "Close", group, "Closes the window; what was not applied is dropped"));
}

std::vector<PanelField> ChromebookPanelFields() {
  // The settings are read once, so all groups show the same snapshot.
  const ChromebookSettings cb = GetChromebookControls().Values();
  std::vector<PanelField> fields;
  AddServerFields(fields);
  AddSettingsFields(fields, cb);
  AddTestingFields(fields, cb);
  AddDeviceFields(fields);
  EditWindowView view;
  // The edit window's fields come last, and only while a window is open.
  if (ChromebookEditWindowView(view)) AddEditWindowFields(fields, view);
  return fields;
}

// A slot number 0 to 59 from its text; -1 for anything else.
int ParseSlot(const std::string& text) {
  // At most two digits pass, so at most 99, and the result must also be below kSlotCount; "-3" and
  // "100" give -1.
  if (text.empty() || text.size() > 2) return -1;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  }
  // Only one or two digits reach stoi, so it cannot fail or overflow here.
  int slot = std::stoi(text);
  return slot < kSlotCount ? slot : -1;
}

// The slot a per-device button acts on: its `slot` argument, else the list's selection.
int TargetSlot(const PanelArgs& args) {
  auto it = args.find("slot");
  // An empty argument counts as absent. A malformed one gives -1 rather than falling back to the
  // selection.
  if (it != args.end() && !it->second.empty()) return ParseSlot(it->second);
  return SelectedChromebookSlot();
}

std::string StartServer() {
  GetChromebookControls().Store(true);
  // The settings are logged before and after the start.
  LogChromebookSettings("ucChromeStartServer()", GetServerSettings().chromebook);
  ucChromeStartServer();
  LogChromebookSettings("end ucChromeStartServer()", GetServerSettings().chromebook);
  return {};
}

std::string EditWindowCommand(const std::string& command, const PanelArgs& args) {
  if (command == "edit") {
    const std::string mode = PanelArg(args, "mode");
    EditMode m = EditMode::kSystemInformation;
    if (mode == "cosmetic") m = EditMode::kCosmeticGrading;
    else if (mode == "user") m = EditMode::kUserFields;
    else if (mode != "system") return "the mode is system, cosmetic or user";
    return OpenChromebookEditWindow(m, TargetSlot(args));
  }
  std::string error;
  // Results come back through `error`. The lambda's own return, handed to
  // WithChromebookEditWindow, is true from commit and close, Update's result for update, and false
  // otherwise.
  bool open = WithChromebookEditWindow([&](ChromebookEditWindow& window) {
    if (command == "edit_select") {
      const std::string field = PanelArg(args, "field");
      // The field index goes through ParseSlot, so bad text reaches SelectField as -1.
      error = field.empty() ? "which field?" : window.SelectField(ParseSlot(field));
      return false;
    }
    if (command == "edit_values") {
      std::vector<int> values;
      std::stringstream in(PanelArg(args, "values"));
      std::string part;
      while (std::getline(in, part, ',')) {
        // "-1" entries are skipped, so "-1" alone selects nothing, while "1,3" gives {1, 3}.
        if (part == "-1") continue;
        int v = ParseSlot(part);
        // One bad part drops the whole change without calling SelectValues.
        if (v < 0) {
          error = "no such value";
          return false;
        }
        values.push_back(v);
      }
      error = window.SelectValues(values);
      return false;
    }
    if (command == "edit_text") {
      error = window.SetText(PanelArg(args, "text"));
      return false;
    }
    if (command == "edit_apply_all") {
      window.SetApplyToAll(PanelArg(args, "value") == "1");
      return false;
    }
    if (command == "edit_update") return window.Update();
    if (command == "edit_commit") {
      window.Commit();
      return true;
    }
    if (command == "edit_close") return true;
    error = "unknown command " + command;
    return false;
  });
  if (!open) return "No edit window is open.";
  return error;
}

// A field of the form changed: the list's selection, the edit window's fields, or a setting.
std::string SetField(const std::string& key, const std::string& value) {
  if (key == kListKey) {
    // Unparseable text selects -1.
    SelectChromebookSlot(ParseSlot(value));
    return {};
  }
  // Edit-window fields are routed as if the matching command had been sent.
  if (key == "edit_field") return EditWindowCommand("edit_select", {{"field", value}});
  if (key == "edit_values") return EditWindowCommand("edit_values", {{"values", value}});
  if (key == "edit_text") return EditWindowCommand("edit_text", {{"text", value}});
  if (key == "edit_apply_all") return EditWindowCommand("edit_apply_all", {{"value", value}});
  // Every other key is a setting, such as SERVER_IP.
  return GetChromebookControls().Set(key, value);
}

}  // namespace

// The first line is the header. Each column starts where its name appears in the header, behind an
// unnamed first column starting at 0. Names missing from the header are skipped, so later columns
// move left.
std::vector<std::vector<std::string>> SlotListRows(const std::vector<std::string>& list,
                                                   std::vector<std::string>& columns,
                                                   std::vector<std::string>& row_keys) {
  columns.clear();
  row_keys.clear();
  std::vector<std::vector<std::string>> rows;
  // An empty list gives no columns at all, not even the unnamed one. A header alone gives columns
  // but no rows.
  if (list.empty()) return rows;
  const std::string& header = list[0];
  std::vector<size_t> starts{0};
  columns.push_back("");
  for (const char* name : {"SLOT", "VENDOR", "MODEL", "SERIAL#", "STATUS", "MANUAL TESTS"}) {
    size_t at = header.find(name);
    if (at == std::string::npos) continue;
    starts.push_back(at);
    columns.push_back(name);
  }
  for (size_t r = 1; r < list.size(); ++r) {
    const std::string& line = list[r];
    std::vector<std::string> cells;
    for (size_t c = 0; c < starts.size(); ++c) {
      size_t from = starts[c];
      // The last column runs to the end of each line.
      size_t to = c + 1 < starts.size() ? starts[c + 1] : line.size();
      // A line shorter than a column's start gives an empty cell.
      cells.push_back(from < line.size() ? TrimWhiteSpace(line.substr(from, to - from)) : std::string());
    }
    // The slot number stands after the marker, released slots one place further on.
    std::string number;
    // Scans from the second character and takes up to two adjacent digits; "* 12  Acme" gives
    // "12".
    for (size_t i = 1; i < line.size() && number.size() < 2; ++i) {
      if (std::isdigit(static_cast<unsigned char>(line[i]))) number += line[i];
      else if (!number.empty()) break;
    }
    // The second cell is the SLOT column when the header has it.
    if (cells.size() > 1) cells[1] = number;
    // The row key is empty when the line has no digits.
    row_keys.push_back(number);
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::string ChromebookPanelJson() {
  JsonWriter json;
  json.BeginObject().Key("fields");
  WritePanelFields(json, ChromebookPanelFields());
  // The status and slot list are read again here for the raw JSON keys next to the fields.
  json.Key("status").String(ChromebookStatusLine());
  json.Key("list").BeginArray();
  for (const std::string& line : ChromebookSlotList()) json.String(line);
  json.EndArray().EndObject();
  return json.Text();
}

std::string RunChromebookPanelCommand(const std::string& command, const PanelArgs& args) {
  if (command == "run") {
    // The real command is in "button". "button" and "argument" are removed and the rest passed on;
    // {button: "log", slot: "3"} runs "log" with {slot: "3"}.
    PanelArgs rest = args;
    rest.erase("button");
    rest.erase("argument");
    return RunChromebookPanelCommand(PanelArg(args, "button"), rest);
  }
  if (command == "set") {
    const std::string key = PanelArg(args, "key");
    if (key.empty()) return "which field?";
    return SetField(key, PanelArg(args, "value"));
  }
  if (command == "start") return StartServer();
  if (command == "stop") {
    StopChromebookServer();
    return {};
  }
  if (command == "clear") {
    ClearIdleSlots();
    return {};
  }
  if (command == "update") {
    GetChromebookControls().Store(false);
    return {};
  }
  if (command == "select") {
    SelectChromebookSlot(ParseSlot(PanelArg(args, "slot")));
    return {};
  }
  // All the per-device commands below act on this one slot, computed once.
  const int slot = TargetSlot(args);
  if (command == "log") return ViewDeviceLog(slot);
  if (command == "report") return ViewNewestReport(slot);
  if (command == "label") return PrintDeviceLabel(slot);
  if (command == "delete") return DeleteDeviceLogs(slot);
  if (command == "stopslot") {
    StopChromebookSlot(slot);
    return {};
  }
  if (command == "sysinfo") return OpenChromebookEditWindow(EditMode::kSystemInformation, slot);
  if (command == "cosmetic") return OpenChromebookEditWindow(EditMode::kCosmeticGrading, slot);
  if (command == "userfields") return OpenChromebookEditWindow(EditMode::kUserFields, slot);
  if (command == "viewer") return StartRemoteViewer({});
  if (command == "help") {
    OpenChromebookHelp();
    return {};
  }
  // Any other command starting with "edit" goes to the edit window.
  if (command.rfind("edit", 0) == 0) return EditWindowCommand(command, args);
  return "unknown command " + command;
}

void RegisterChromebookPanel() {
  PanelModel model;
  model.json = ChromebookPanelJson;
  model.command = RunChromebookPanelCommand;
  RegisterPanel(kChromebookPanelName, std::move(model));
  Parts& parts = GetParts();
  // The earlier hook is captured and called first, so panels registered before keep their
  // behaviour. This one acts only for the Chromebook panel.
  auto previous = parts.create_panel;
  parts.create_panel = [previous](const std::string& name) {
    previous(name);
    if (name != kChromebookPanelName) return;
    GetChromebookControls().Reset();
    LoadChromebookProfile();
  };
}
