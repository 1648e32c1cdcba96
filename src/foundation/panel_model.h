// The fields a console panel is made of, free of any toolkit: each subsystem describes its
// panel as a list of these, and the console draws every kind one way, for every panel.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class FieldKind {
  kNone,    // not shown
  kCheck,   // value "0" or "1"
  kChoice,  // value: the position of the chosen entry in `choices`, "-1" for none
  kNumber,  // value: a decimal number
  kText,    // value: the text; `choices` may hold suggestions
  kMulti,   // value: the positions of the chosen entries, joined with ","
  kTable,   // `columns` headings and `rows` of cells; `label` is its caption. With `row_keys`
            // (one per row) a row can be chosen: "set" with the table's key and the row's
            // key; `value` is the key of the chosen row
  kNotice,  // value: a message shown as it stands (CR LF line breaks), `label` its title
  kButton,  // a command; `prompt` set: the operator types an argument first; `value` set: a
            // page of the console the button opens in a window of its own instead, and
            // with `runs` set the command runs as well (a window the command resets)
  kPicture, // a picture the panel's model draws (a preview); `value` its version, which moves
            // whenever the picture changes, "" for none; `label` its caption
};

struct PanelField {
  std::string key;    // what commands name the field by; unique within the panel
  std::string label;  // what the operator reads
  std::string group;  // the heading of the block the field stands in
  FieldKind kind = FieldKind::kNone;
  std::string value;
  std::vector<std::string> choices;
  bool enabled = true;  // false: shown, not editable
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row_keys;
  std::string prompt;
  std::string tooltip;  // what the control does, shown when the pointer rests on it
  bool masked = false;  // kText: a secret, hidden as it is typed and shown
  bool runs = false;    // kButton with a page: the command runs too when the page opens
  bool fixed = false;   // text in columns (kTable cells, kNotice, kMulti entries): a fixed-width font, blanks kept
};

// A field of `kind` with its key, label, block heading, value and tooltip.
inline PanelField MakePanelField(const std::string& key, const std::string& label, const std::string& group,
                                 FieldKind kind, const std::string& value = {}, const std::string& tooltip = {}) {
  PanelField f;
  f.key = key;
  f.label = label;
  f.group = group;
  f.kind = kind;
  f.value = value;
  f.tooltip = tooltip;
  return f;
}

// A button; `enabled` false shows it greyed.
PanelField MakePanelButton(const std::string& key, const std::string& label, const std::string& group,
                           const std::string& tooltip, bool enabled = true);
// A table of one `column` whose rows are `rows`, each chosen by its position; a `chosen`
// outside the rows chooses none.
PanelField MakeListTable(const std::string& key, const std::string& label, const std::string& group,
                         const std::string& column, const std::vector<std::string>& rows, int chosen,
                         const std::string& tooltip, bool fixed = false);

// A chosen row or choice ("0", "12"; "" or "-1" for none, -1) as a position below `count`;
// false, `row` untouched, for anything else.
bool ParsePanelRow(const std::string& value, size_t count, int& row);
// A kMulti value ("0,2,5"; "" or "-1" for none) as one flag per position below `count`;
// false, `chosen` untouched, for anything else.
bool ParsePositions(const std::string& value, size_t count, std::vector<bool>& chosen);
// The kMulti value of `chosen`: the positions set, joined with ","; "-1" for none.
std::string PositionsText(const std::vector<bool>& chosen);
