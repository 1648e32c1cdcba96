// The field makers and the multi-choice value every panel uses the same way.
#include "foundation/panel_model.h"

PanelField MakePanelButton(const std::string& key, const std::string& label, const std::string& group,
                           const std::string& tooltip, bool enabled) {
  // The button gets an empty value, so it runs a command rather than open a page.
  PanelField f = MakePanelField(key, label, group, FieldKind::kButton, {}, tooltip);
  f.enabled = enabled;
  return f;
}

PanelField MakeListTable(const std::string& key, const std::string& label, const std::string& group,
                         const std::string& column, const std::vector<std::string>& rows, int chosen,
                         const std::string& tooltip, bool fixed) {
  // A chosen row outside the list stores "-1"; for example, 3 with three rows chooses none.
  const bool valid = chosen >= 0 && static_cast<size_t>(chosen) < rows.size();
  PanelField f = MakePanelField(key, label, group, FieldKind::kTable, std::to_string(valid ? chosen : -1), tooltip);
  f.fixed = fixed;
  f.columns = {column};
  for (size_t i = 0; i < rows.size(); ++i) {
    f.rows.push_back({rows[i]});
    // Row keys are the positions as decimal text, so a chosen row key reads back through
    // ParsePanelRow.
    f.row_keys.push_back(std::to_string(i));
  }
  return f;
}

bool ParsePanelRow(const std::string& value, size_t count, int& row) {
  if (value.empty() || value == "-1") {
    row = -1;
    return true;
  }
  // At most nine digits keeps stoul in range and the result within int; signs, blanks and other
  // characters are refused.
  if (value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) return false;
  const size_t at = std::stoul(value);
  if (at >= count) return false;
  row = static_cast<int>(at);
  return true;
}

bool ParsePositions(const std::string& value, size_t count, std::vector<bool>& chosen) {
  std::vector<bool> parsed(count, false);
  if (!value.empty() && value != "-1") {
    size_t start = 0;
    for (;;) {
      const size_t comma = value.find(',', start);
      const std::string part = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      // An empty part, from ",," or a trailing comma, rejects the whole value, as does a part
      // longer than six digits. A repeated position just sets its flag again.
      if (part.empty() || part.size() > 6) return false;
      size_t at = 0;
      for (char c : part) {
        if (c < '0' || c > '9') return false;
        at = at * 10 + static_cast<size_t>(c - '0');
      }
      if (at >= count) return false;
      parsed[at] = true;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  // `chosen` is replaced only after every part has passed.
  chosen = parsed;
  return true;
}

std::string PositionsText(const std::vector<bool>& chosen) {
  std::string text;
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (!chosen[i]) continue;
    if (!text.empty()) text += ",";
    text += std::to_string(i);
  }
  // For example, {true, false, true} gives "0,2".
  return text.empty() ? "-1" : text;
}
