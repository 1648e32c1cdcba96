// What the editors of the reporting panel share: the template files of a kind, choices
// that keep an unlisted current value, buttons, parsed numbers, and picture versions.
#pragma once

#include <string>
#include <vector>

#include "console/panels.h"
#include "foundation/template_paths.h"

// The file names of the kind's folder with the kind's extension, sorted ignoring case.
std::vector<std::string> TemplateFiles(TemplateKind kind);

// A choice among `choices` with `current` chosen; a current value that is not among them is
// offered first, so that the field never shows another value than the one in force.
PanelField ChoiceField(const std::string& key, const std::string& label, const std::string& group,
                       std::vector<std::string> choices, const std::string& current,
                       const std::string& tooltip = {});
PanelField ButtonField(const std::string& key, const std::string& label, const std::string& group,
                       const std::string& tooltip, bool enabled = true);
PanelField NumberField(const std::string& key, const std::string& label, const std::string& group,
                       double value, int decimals, const std::string& tooltip = {});

// A whole number from 0 to `limit` written in plain decimal digits; false for anything else.
bool ParseCount(const std::string& text, int limit, int& out);
// A decimal number from `low` to `high`; false for anything else.
bool ParseNumber(const std::string& text, double low, double high, double& out);

// A text the settings files can hold in quotes: no double quote, no control character.
bool QuotableText(const std::string& text);

// A new version text for a picture that changed: unique within the run and across restarts.
std::string NextPictureVersion();

// The position of `name` among `names`, or -1.
int PositionOf(const std::vector<std::string>& names, const std::string& name);
