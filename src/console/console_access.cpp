/*
 * Decides what a console session may see and do, and shapes panel and state JSON to match.
 * AccessOf turns a session into a ConsoleAccess: anonymous sessions get all controls, and
 * operators get their privilege bits plus reporting. Those bits are cached per name until the
 * operators listener fires. Administrators get the operators panel, and all controls only when
 * login is not required. The checks compare commands, panels, opened windows and "panel|button"
 * keys against PrivilegeTable rows, and anything no row names is allowed. The reporting panel adds
 * checks on its editors and its shown view. PanelJsonFor and StateJsonFor then disable the buttons
 * and grey the commands the access lacks.
 */
#include "console/console_access.h"

#include <mutex>

#include "console/data_miner_window.h"
#include "console/database_panel.h"
#include "console/json_writer.h"
#include "console/panel_json.h"
#include "console/reporting_label_editor.h"
#include "console/reporting_panel.h"
#include "console/reporting_qr_editor.h"
#include "console/reporting_template_editor.h"
#include "console/script_editor_window.h"
#include "console/web_console.h"
#include "operators/operators.h"
#include "operators/privileges.h"
#include "platform/clock.h"
#include "profiles/pxe_windows.h"

namespace {

// Windows a restricted control opens beside itself: they fall under that control's
// privilege, named by the row that enables it.
struct OpenedWindow {
  const char* window;
  const char* privilege;
};
// Each window is matched to a privilege row by that row's name. If FindPrivilege finds no such
// row, PanelAllowed lets the window open for every access.
const OpenedWindow kOpenedWindows[] = {
    {kSecureFilterPanelName, "PXE Configuration"},
    {kGradingPanelName, "PXE Configuration"},
    {kConditionPanelName, "PXE Configuration"},
    {kUserFieldsPanelName, "PXE Configuration"},
    {kDataMinerName, "Database Configuration"},
    {kScriptEditorName, "Database Configuration"},
    // The server panel's "monitor" button opens the system monitor's window.
    {"monitor", "Panorel System Monitor"},
};

// The reporting panel's editors take their commands whatever view is shown; each editor's
// own commands and buttons carry its prefix, and they and its fields fall under its
// layout button's row.
struct ReportingEditor {
  const char* view;
  const char* prefix;
  // Used only by EditorField, to learn which field keys belong to this editor.
  void (*add_fields)(std::vector<PanelField>&);
};
const ReportingEditor kReportingEditors[] = {
    {"show_templates", "template_", [](std::vector<PanelField>& f) { GetReportTemplateEditor().AddFields(f); }},
    {"show_labels", "label_", [](std::vector<PanelField>& f) { GetLabelTemplateEditor().AddFields(f); }},
    {"show_qr", "qr_", [](std::vector<PanelField>& f) { GetQrTemplateEditor().AddFields(f); }},
};

// all_controls overrides the bits. Otherwise the row's bit must be set: bit 0x04 with privileges
// 0x06 is allowed.
bool Has(const ConsoleAccess& access, const PrivilegeRow& row) {
  return access.all_controls || (access.privileges & row.bit) != 0;
}

bool HasReporting(const ConsoleAccess& access) { return access.all_controls || access.reporting; }

// False when `panel|button` is a restricted button the access lacks.
bool ButtonAllowed(const ConsoleAccess& access, const std::string& panel, const std::string& button) {
  // For example, panel "Reporting" and button "show_labels" give "Reporting|show_labels". The
  // first row with that key decides.
  const std::string key = panel + "|" + button;
  for (const PrivilegeRow& row : PrivilegeTable()) {
    if (key == row.panel_button) return Has(access, row);
  }
  return true;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The editor's fields are built afresh on each call just to test whether the key is one of them.
bool EditorField(const ReportingEditor& editor, const std::string& key) {
  std::vector<PanelField> fields;
  editor.add_fields(fields);
  for (const PanelField& f : fields) {
    if (f.key == key) return true;
  }
  return false;
}

// False when the reporting command reaches an editor the access lacks, or works in a shown
// view it lacks (anything but switching to a view it has).
bool ReportingCommandAllowed(const ConsoleAccess& access, const std::string& command, const PanelArgs& args) {
  // A button is read only from "run" and a key only from "set"; other commands are checked by
  // their own name's prefix.
  const std::string button = command == "run" ? PanelArg(args, "button") : std::string();
  const std::string key = command == "set" ? PanelArg(args, "key") : std::string();
  for (const ReportingEditor& editor : kReportingEditors) {
    // Editors the access has are skipped, so only a lacking editor can refuse.
    if (ButtonAllowed(access, kReportingPanelName, editor.view)) continue;
    if (StartsWith(command, editor.prefix) || StartsWith(button, editor.prefix) ||
        (!key.empty() && EditorField(editor, key))) {
      return false;
    }
  }
  // If the shown view is allowed, everything that remains passes. Otherwise the result is
  // ReportingViewButton's answer for the run button, which is "" for any other command.
  if (ButtonAllowed(access, kReportingPanelName, ReportingShownView())) return true;
  return ReportingViewButton(button);
}

std::string OperatorStatus(const ConsoleSession& session) {
  if (session.kind == SessionKind::kAnonymous) return "No Operator";
  const OperatorSettings settings = GetOperatorSettings();
  // Whole minutes since login, truncated: 119999 ms gives 1.
  const int64_t minutes = (SteadyNowMs() - session.login_ms) / 60000;
  return OperatorStatusLine(session.operator_name, settings, static_cast<int>(minutes), settings.restriction);
}

std::string SessionJson(const ConsoleSession& session, const ConsoleAccess& access) {
  JsonWriter json;
  json.BeginObject();
  WriteSessionMembers(json, session, access);
  json.Key("operatorStatus").String(OperatorStatus(session));
  json.Key("operatorsPanel").Bool(access.operators_panel);
  json.EndObject();
  return json.Text();
}

// An operator's privileges as they are now, read once per change of the accounts or groups.
class CurrentPrivileges {
 public:
  // Any change to the accounts or groups empties the cache and advances the generation.
  CurrentPrivileges() {
    AddOperatorsListener([this] {
      std::lock_guard<std::mutex> lock(mutex_);
      bits_.clear();
      ++generation_;
    });
  }
  // A cache miss reads the account without holding the lock. An unknown name gets 0, and that 0 is
  // cached too.
  uint16_t Of(const std::string& name) {
    uint64_t generation;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = bits_.find(name);
      if (it != bits_.end()) return it->second;
      generation = generation_;
    }
    uint16_t bits = 0;
    if (std::optional<OperatorAccount> account = FindOperator(name)) bits = AccountPrivileges(*account);
    std::lock_guard<std::mutex> lock(mutex_);
    // When a change fired during the read, the bits are still returned but not cached, so the next
    // call reads the account again.
    if (generation == generation_) bits_[name] = bits;  // not what a change since then made stale
    return bits;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, uint16_t> bits_;
  uint64_t generation_ = 0;
};

uint16_t OperatorPrivilegesNow(const std::string& name) {
  // Built on the first call, which is when the listener gets registered; C++ makes that
  // initialisation thread-safe.
  static CurrentPrivileges current;
  return current.Of(name);
}

}  // namespace

// Anonymous sessions, and any value outside the three cases, give "anonymous".
const char* KindName(SessionKind kind) {
  switch (kind) {
    case SessionKind::kOperator: return "operator";
    case SessionKind::kAdministrator: return "administrator";
    case SessionKind::kAnonymous: break;
  }
  return "anonymous";
}

std::vector<std::string> AccessNames(const ConsoleAccess& access) {
  std::vector<std::string> names;
  for (const PrivilegeRow& row : PrivilegeTable()) {
    if (Has(access, row)) names.emplace_back(row.name);
  }
  return names;
}

void WriteSessionMembers(JsonWriter& json, const ConsoleSession& session, const ConsoleAccess& access) {
  json.Key("kind").String(KindName(session.kind));
  json.Key("operator").String(session.operator_name);
  json.Key("group").String(session.group);
  json.Key("privileges").BeginArray();
  for (const std::string& name : AccessNames(access)) json.String(name);
  json.EndArray();
}

ConsoleAccess AccessOf(const ConsoleSession& session) {
  ConsoleAccess access;
  switch (session.kind) {
    case SessionKind::kAnonymous:
      access.all_controls = true;
      break;
    case SessionKind::kOperator:
      // Operators have no all_controls, so each restricted row depends on their own bits.
      access.privileges = OperatorPrivilegesNow(session.operator_name);
      access.reporting = true;
      break;
    case SessionKind::kAdministrator:
      access.operators_panel = true;
      // With login required, administrators keep privileges at 0, so every restricted row refuses
      // them.
      access.all_controls = !GetOperatorSettings().login_required;
      break;
  }
  return access;
}

bool CommandAllowed(const ConsoleAccess& access, int command) {
  // The reporting view command follows the reporting flag, not a table row. For other commands the
  // first row that lists the command decides.
  if (command == kReportingViewCommand) return HasReporting(access);
  for (const PrivilegeRow& row : PrivilegeTable()) {
    for (int id : row.commands) {
      if (id == command) return Has(access, row);
    }
  }
  return true;
}

// Checked in this order: the reporting panel, then the opened windows, then each row's own panel.
// A panel none of these names is allowed.
bool PanelAllowed(const ConsoleAccess& access, const std::string& panel) {
  // Opened by the View command "Reporting".
  if (panel == kReportingPanelName) return HasReporting(access);
  for (const OpenedWindow& w : kOpenedWindows) {
    if (panel == w.window) {
      const PrivilegeRow* row = FindPrivilege(w.privilege);
      return row == nullptr || Has(access, *row);
    }
  }
  for (const PrivilegeRow& row : PrivilegeTable()) {
    if (panel == row.panel) return Has(access, row);
  }
  return true;
}

// The panel comes first, then the button of a "run", then the reporting rules for that panel.
bool PanelCommandAllowed(const ConsoleAccess& access, const std::string& panel, const std::string& command,
                         const PanelArgs& args) {
  if (!PanelAllowed(access, panel)) return false;
  if (command == "run" && !ButtonAllowed(access, panel, PanelArg(args, "button"))) return false;
  if (panel == kReportingPanelName) return ReportingCommandAllowed(access, command, args);
  return true;
}

// A command is greyed when any row that lists it is lacking.
std::map<int, bool> RestrictedGreys(const ConsoleAccess& access) {
  std::map<int, bool> greys;
  for (const PrivilegeRow& row : PrivilegeTable()) {
    for (int id : row.commands) {
      if (!Has(access, row)) greys[id] = true;
    }
  }
  if (!HasReporting(access)) greys[kReportingViewCommand] = true;
  return greys;
}

std::string PanelJsonFor(const ConsoleAccess& access, const std::string& panel) {
  std::optional<std::vector<PanelField>> fields = PanelFields(panel);
  // A panel without a field builder is sent through PanelJson unchanged.
  if (!fields) return PanelJson(panel);
  const bool reporting = panel == kReportingPanelName;
  // In a shown layout view the access lacks, only the view buttons it has stay usable.
  const bool view_lacking = reporting && !ButtonAllowed(access, panel, ReportingShownView());
  // Fields are only ever disabled here, never enabled, so the panel's own greying stays in force.
  for (PanelField& f : *fields) {
    const bool view_button = reporting && f.kind == FieldKind::kButton && ReportingViewButton(f.key);
    if (f.kind == FieldKind::kButton && !ButtonAllowed(access, panel, f.key)) f.enabled = false;
    if (view_lacking && !view_button) f.enabled = false;
  }
  return PanelFieldsJson(*fields);
}

// Access is worked out again on each call, so a privilege change takes effect at the next state
// fetch. The session JSON is added as an extra member.
std::string StateJsonFor(WebConsole& console, const ConsoleSession& session, uint64_t* version) {
  const ConsoleAccess access = AccessOf(session);
  return console.StateJson(version, RestrictedGreys(access), {{"session", SessionJson(session, access)}});
}
