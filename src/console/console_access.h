// What one console session may use of the restricted controls (the privilege table's
// panels, commands and buttons, and the View command "Reporting"), and the console state
// and panels as that session sees them: what it lacks is greyed there and refused here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "console/console_sessions.h"
#include "console/panels.h"

struct ConsoleAccess {
  bool all_controls = false;     // every restricted control
  uint16_t privileges = 0;       // otherwise those of these bits
  bool reporting = false;        // the View command "Reporting"
  bool operators_panel = false;  // the account management (Administrator)
};

// Anonymous: all controls. Operator: its privileges as they are now (its group file's when
// it has a group, else its record's; none once it is gone) and Reporting. Administrator: the
// operators panel, and all controls only while the login-required switch is off.
ConsoleAccess AccessOf(const ConsoleSession& session);
// The names of the privilege table's rows the access has, in table order.
std::vector<std::string> AccessNames(const ConsoleAccess& access);
class JsonWriter;
// Writes the members every answer about a session carries: "kind", "operator", "group" and
// "privileges" (AccessNames of its access).
void WriteSessionMembers(JsonWriter& json, const ConsoleSession& session, const ConsoleAccess& access);
// "anonymous", "operator" or "administrator".
const char* KindName(SessionKind kind);

// False for a restricted command (button-bar button, View command) the access lacks.
bool CommandAllowed(const ConsoleAccess& access, int command);
// False for a panel (or a window opened from it) whose privilege the access lacks.
bool PanelAllowed(const ConsoleAccess& access, const std::string& panel);
// False for a panel command that presses a restricted button the access lacks, or that
// works in a restricted view (a template layout) the access lacks.
bool PanelCommandAllowed(const ConsoleAccess& access, const std::string& panel, const std::string& command,
                         const PanelArgs& args);
// The grey states the access adds to the console state's menus and button bar.
std::map<int, bool> RestrictedGreys(const ConsoleAccess& access);
// The panel's JSON (as PanelJson) with the buttons the access lacks disabled; "" when no
// such panel.
std::string PanelJsonFor(const ConsoleAccess& access, const std::string& panel);

class WebConsole;
// The console state (WebConsole::StateJson) as `session` sees it: RestrictedGreys merged
// into "greys", and "session": {"kind", "operator", "group", "privileges" (names),
// "operatorStatus" (the status-line text), "operatorsPanel"}.
std::string StateJsonFor(WebConsole& console, const ConsoleSession& session, uint64_t* version);
