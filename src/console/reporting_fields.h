// What the editors of the reporting panel share: the template files of a kind, choices
// that keep an unlisted current value, buttons, parsed numbers, and picture versions.
#pragma once

#include <string>
#include <vector>

#include "console/panels.h"
#include "foundation/template_paths.h"

// The file names of the kind's folder with the kind's extension, sorted ignoring case.
std::vector<std::string> TemplateFiles(TemplateKind kind);

// The entries a choice of a name offers: `placeholder` (nothing chosen), then `current` when
// it is not among `names`, then `names`; so the field never shows another name than the one
// in force.
std::vector<std::string> ChoiceEntries(std::vector<std::string> names, const std::string& current,
                                       const std::string& placeholder);
PanelField ChoiceField(const std::string& key, const std::string& label, const std::string& group,
                       const std::vector<std::string>& names, const std::string& current,
                       const std::string& placeholder, const std::string& tooltip = {});
// A choice of fixed `entries` whose value is the position `chosen`.
PanelField IndexChoiceField(const std::string& key, const std::string& label, const std::string& group,
                            const std::vector<std::string>& entries, int chosen, const std::string& tooltip,
                            bool enabled = true);
// The name at position `value` of those entries ("" for the placeholder); false when there is
// no such entry.
bool ChosenEntry(const std::vector<std::string>& names, const std::string& current, const std::string& placeholder,
                 const std::string& value, std::string& chosen);

// A name of a file in a template folder: no folder part, nothing the settings cannot quote.
bool PlainFileName(const std::string& name);
// `name` with its extension replaced by `extension` (".tpl").
std::string WithExtension(const std::string& name, const std::string& extension);
PanelField ButtonField(const std::string& key, const std::string& label, const std::string& group,
                       const std::string& tooltip, bool enabled = true);
PanelField NumberField(const std::string& key, const std::string& label, const std::string& group,
                       double value, int decimals, const std::string& tooltip = {});

// A whole number from 0 to `limit` written in plain decimal digits; false for anything else.
bool ParseCount(const std::string& text, int limit, int& out);
// A check box's value: "1" sets `out` to 1, "0" to 0; false for anything else.
bool ParseSwitch(const std::string& value, int& out);
// A decimal number from `low` to `high`; false for anything else.
bool ParseNumber(const std::string& text, double low, double high, double& out);

// A text the settings files can hold in quotes: no double quote, no control character.
bool QuotableText(const std::string& text);

// A new version text for a picture that changed: unique within the run and across restarts.
std::string NextPictureVersion();

// The position of `name` among `names`, or -1.
int PositionOf(const std::vector<std::string>& names, const std::string& name);
