// The JSON form of a panel's fields, the one shape the page draws every panel from.
#pragma once

#include <string>
#include <vector>

#include "foundation/panel_model.h"

// {"fields":[{"key","label","group","kind","value","enabled", and by kind "choices",
// "columns" and "rows", "prompt"}]}; kinds are named "check", "choice", "number", "text",
// "multi", "table", "notice", "button". Fields of kind kNone are left out.
std::string PanelFieldsJson(const std::vector<PanelField>& fields);
