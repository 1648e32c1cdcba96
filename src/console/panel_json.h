// The JSON form of a panel's fields, the one shape the page draws every panel from.
#pragma once

#include <string>
#include <vector>

#include "console/json_writer.h"
#include "foundation/panel_model.h"

// {"fields":[{"key","label","group","kind","value","enabled", and by kind "choices",
// "columns", "rows" and "row_keys", "prompt", and "tooltip", "masked" and "runs" when set}],
// "commands":[{"name","label","enabled"}]}; kinds are named "check", "choice", "number",
// "text", "multi", "table", "notice", "button". Fields of kind kNone are left out; the
// commands are the buttons among the fields.
std::string PanelFieldsJson(const std::vector<PanelField>& fields);
// The "commands" array of that object.
void WritePanelCommands(JsonWriter& json, const std::vector<PanelField>& fields);
// The array of that object, for models that add keys of their own beside "fields".
void WritePanelFields(JsonWriter& json, const std::vector<PanelField>& fields);
// The model of a window the server opens: {"title","closed","fields"}. Like every such
// window it says its heading and whether it is closed, so that the page can show it and
// take it away again.
std::string WindowModelJson(const std::string& title, bool closed, const std::vector<PanelField>& fields);
