/*
 * Edits a label template through the reporting panel's fields and commands. AddFields turns the
 * kNumbers and kChoices tables, the two columns' rows and the chosen row into fields, all from one
 * Snapshot of edited_, which holds the open flag, the template, the chosen column and row, and the
 * picture version. Command parses and checks each argument first, then applies the edit inside
 * edited_.Change, whose callback gets the template and the chosen column and row by reference. The
 * row fields act on whichever row a column table or SetRow last chose. Preview draws the template
 * for the sample records into a temporary PNG file and reads it back.
 */
#include "console/reporting_label_editor.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "console/reporting_sample.h"
#include "platform/fs.h"
#include "reports/label_draw.h"
#include "reports/label_printing.h"

namespace {

constexpr const char* kLabelGroup = "Label Template";
constexpr const char* kRowsGroup = "Label Rows";
constexpr const char* kPreviewGroup = "Preview";
constexpr double kPreviewDpi = 203;

// A choice field's value is the position in these lists. kAlignments and kVAlignments must keep
// the order StyleAlignment and StyleVAlignment return (0, 1, 2), because ColumnTable indexes them
// with those results.
const std::vector<std::string> kTypeNames{"Device", "System", "Battery", "CPU", "Memory"};
const std::vector<std::string> kOrientations{"Landscape", "Portrait", "Landscape-2", "Portrait-2"};
const std::vector<std::string> kFonts{"Auto", "Fixed"};
const std::vector<std::string> kAlignments{"Left", "Right", "Center"};
const std::vector<std::string> kVAlignments{"Top", "Bottom", "Center"};

// The label's numbers as the form edits them.
struct NumberSetting {
  const char* key;
  const char* label;
  // A pointer to the template member lets one loop both show the value and write it back.
  double LabelTemplate::*member;
  // The closed range that ParseNumber accepts in SetSetting; it is also quoted in the error text.
  double low, high;
  const char* tooltip;
};
// IsSettingKey, AddFields and SetSetting all read this table. A new row here gives a field, lets
// its key through Command and sets its check, with no other change.
const NumberSetting kNumbers[] = {
    {"label_width", "Width (inches)", &LabelTemplate::width, 0.1, 20, "The sticker's width"},
    {"label_height", "Height (inches)", &LabelTemplate::height, 0.1, 20, "The sticker's height"},
    {"label_top", "Top margin (inches)", &LabelTemplate::top, 0, 10, nullptr},
    {"label_bottom", "Bottom margin (inches)", &LabelTemplate::bottom, 0, 10, nullptr},
    {"label_left", "Left margin (inches)", &LabelTemplate::left, 0, 10, nullptr},
    {"label_right", "Right margin (inches)", &LabelTemplate::right, 0, 10, nullptr},
    {"label_scale", "Scale", &LabelTemplate::scale, 0.1, 10, "Enlarges or shrinks everything drawn"},
};

// The label's choices and whole numbers.
struct ChoiceSetting {
  const char* key;
  const char* label;
  int LabelTemplate::*member;
  // With a list, `limit` is the last position, so ParseCount accepts 0..limit. kTypeNames has 5
  // names and limit 4. Without a list, the field is a plain number from 0 to limit.
  const std::vector<std::string>* choices;  // nullptr: a number up to `limit`
  int limit;
  const char* tooltip;
};
const ChoiceSetting kChoices[] = {
    {"label_type", "Label type", &LabelTemplate::type, &kTypeNames, 4, "What the label is printed for"},
    {"label_orientation", "Orientation", &LabelTemplate::orientation, &kOrientations, 3, nullptr},
    {"label_font", "Text sizing", &LabelTemplate::font, &kFonts, 1,
     "Auto fits each row to its space; Fixed divides the height into text lines"},
    {"label_vlines", "Text lines (fixed sizing)", &LabelTemplate::vlines, nullptr, 99,
     "The number of text lines the printable height is divided into"},
};

// The label settings' own fields (the printer choices share the "label_" start).
bool IsSettingKey(const std::string& key) {
  for (const NumberSetting& s : kNumbers) {
    if (key == s.key) return true;
  }
  for (const ChoiceSetting& s : kChoices) {
    if (key == s.key) return true;
  }
  return key == "label_size";
}

// The key "label_column1" or "label_column2" is the one Command's "set" branch parses back.
// `chosen` of -1 gives an empty value, so no row is selected. The shown Row number starts at 1
// while the row key starts at 0: the third row shows "3" and has key "2".
PanelField ColumnTable(int column, const LabelColumn& c, int chosen) {
  const std::string key = "label_column" + std::to_string(column + 1);
  PanelField table = MakePanelField(key, "Column " + std::to_string(column + 1), kRowsGroup, FieldKind::kTable,
                                    chosen < 0 ? std::string() : std::to_string(chosen));
  table.columns = {"Row", "Element", "Alignment", "Vertical", "Bold"};
  for (size_t i = 0; i < c.rows.size(); ++i) {
    // Each style decoder returns 0 to 2, so the kAlignments and kVAlignments lookups stay within
    // their three entries.
    const int style = c.rows[i].style;
    table.rows.push_back({std::to_string(i + 1), c.rows[i].text, kAlignments[StyleAlignment(style)],
                          kVAlignments[StyleVAlignment(style)], (style & kRowBold) != 0 ? "Bold" : ""});
    table.row_keys.push_back(std::to_string(i));
  }
  return table;
}

// A file of its own for each preview, so that previews drawn side by side never meet.
std::string PreviewPath() {
  static std::atomic<int> count{0};
  return (std::filesystem::temp_directory_path() /
          ("hb-label-preview-" + std::to_string(getpid()) + "-" + std::to_string(++count) + ".png"))
      .string();
}

}  // namespace

// The centred bit wins over the right or bottom bit. A style with both kRowCentred and kRowRight
// reads as 2 (Center).
int StyleAlignment(int style) { return (style & kRowCentred) != 0 ? 2 : (style & kRowRight) != 0 ? 1 : 0; }
int StyleVAlignment(int style) { return (style & kRowVCentred) != 0 ? 2 : (style & kRowBottom) != 0 ? 1 : 0; }
// Clears only the five alignment and bold bits and keeps every other bit of `style`. An alignment
// or valignment other than 1 or 2 leaves the bits clear, which reads back as Left or Top.
int StyleWith(int style, int alignment, int valignment, bool bold) {
  style &= ~(kRowCentred | kRowRight | kRowVCentred | kRowBottom | kRowBold);
  if (alignment == 1) style |= kRowRight;
  if (alignment == 2) style |= kRowCentred;
  if (valignment == 1) style |= kRowBottom;
  if (valignment == 2) style |= kRowVCentred;
  if (bold) style |= kRowBold;
  return style;
}

// A function-local static is built on the first call, and every caller shares that one editor.
LabelTemplateEditor& GetLabelTemplateEditor() {
  static LabelTemplateEditor editor;
  return editor;
}

// Gives the shared holder the folder kind, the file extension, the wording and placeholder of its
// file choice, and the load and save functions it works through.
LabelTemplateEditor::LabelTemplateEditor()
    : edited_({TemplateKind::kLabel, ".lbl", "label template", "(choose a label template)", LoadLabelTemplate,
               SaveLabelTemplate}) {}

void LabelTemplateEditor::AddFields(std::vector<PanelField>& fields) {
  // Read once, so every field below is built from the same template, chosen column, chosen row and
  // version.
  const auto [open, t, column, selected, version] = edited_.Snapshot();
  fields.push_back(edited_.FileField("label_file", kLabelGroup, "The label template to edit, from the LabelTemplates folder"));
  for (const ChoiceSetting& s : kChoices) {
    PanelField f;
    if (s.choices != nullptr) {
      // A closed template shows "-1", so no entry is chosen.
      f = MakePanelField(s.key, s.label, kLabelGroup, FieldKind::kChoice, open ? std::to_string(t.*s.member) : "-1");
      f.choices = *s.choices;
    } else {
      f = MakePanelField(s.key, s.label, kLabelGroup, FieldKind::kNumber, std::to_string(t.*s.member));
    }
    if (s.tooltip != nullptr) f.tooltip = s.tooltip;
    f.enabled = open;
    fields.push_back(f);
  }
  for (const NumberSetting& s : kNumbers) {
    PanelField f = NumberField(s.key, s.label, kLabelGroup, t.*s.member, 3, s.tooltip ? s.tooltip : "");
    f.enabled = open;
    fields.push_back(f);
  }
  // Only the first column's share is edited here; SetSetting writes it to columns[0].size.
  PanelField size = MakePanelField("label_size", "Column 1 width (%)", kLabelGroup, FieldKind::kNumber,
                                   std::to_string(t.columns[0].size), "Column 1's share of the printable width");
  size.enabled = open;
  fields.push_back(size);
  PanelField save_as = ButtonField("label_save_as", "Save As...", kLabelGroup,
                                   "Saves the label under a new name and goes on editing that one", open);
  save_as.prompt = "Save the label template as";
  fields.push_back(save_as);
  fields.push_back(ButtonField("label_test_print", "Test Print", kLabelGroup,
                               "Prints the current label to the default label printer", open));
  // With no template open, the row tables, the row editor and the preview are left out, and the
  // notice takes their place.
  if (!open) {
    fields.push_back(MakePanelField("label_hint", "No label template open", kLabelGroup, FieldKind::kNotice,
                                    "Choose a label template above. Every change is saved at once."));
    return;
  }

  // Only the chosen column's table gets the selected row; the other table gets -1, so at most one
  // row is highlighted.
  for (int c = 0; c < 2; ++c) fields.push_back(ColumnTable(c, t.columns[c], c == column ? selected : -1));
  // A row index past the end of the chosen column leaves the row fields blank and disabled, as
  // does -1.
  const bool chosen = selected >= 0 && selected < static_cast<int>(t.columns[column].rows.size());
  const LabelRow row = chosen ? t.columns[column].rows[selected] : LabelRow{};
  PanelField text = MakePanelField("label_row_text", "Row element", kRowsGroup, FieldKind::kText, row.text,
                                   "An element, with \": argument\" where it takes one");
  text.choices = LabelElements();
  PanelField align = MakePanelField("label_row_align", "Alignment", kRowsGroup, FieldKind::kChoice,
                                    chosen ? std::to_string(StyleAlignment(row.style)) : "-1");
  align.choices = kAlignments;
  PanelField valign = MakePanelField("label_row_valign", "Vertical alignment", kRowsGroup, FieldKind::kChoice,
                                     chosen ? std::to_string(StyleVAlignment(row.style)) : "-1");
  valign.choices = kVAlignments;
  PanelField bold = MakePanelField("label_row_bold", "Bold", kRowsGroup, FieldKind::kCheck,
                                   (row.style & kRowBold) != 0 ? "1" : "0");
  text.enabled = align.enabled = valign.enabled = bold.enabled = chosen;
  fields.push_back(text);
  fields.push_back(align);
  fields.push_back(valign);
  fields.push_back(bold);
  // An Add button is disabled once its column holds kMaxLabelRows rows; SetRow also refuses such
  // an index.
  for (int c = 0; c < 2; ++c) {
    fields.push_back(ButtonField("label_add_row" + std::to_string(c + 1),
                                 "Add Row to Column " + std::to_string(c + 1), kRowsGroup,
                                 "Adds a text row at the end of the column",
                                 t.columns[c].rows.size() < static_cast<size_t>(kMaxLabelRows)));
  }
  fields.push_back(ButtonField("label_delete_row", "Delete Row", kRowsGroup, "Removes the chosen row", chosen));

  // The picture field's value is the version text. The PNG itself comes from Preview, through
  // ReportingPanelPicture under the key "label_preview".
  fields.push_back(MakePanelField("label_preview",
                                  "The label for the sample device at " + std::to_string(int(kPreviewDpi)) + " dpi",
                                  kPreviewGroup, FieldKind::kPicture, version));
}

// Returns nullopt for commands and keys that are not this editor's, so the panel goes on to its
// next handler. "label_open", "label_set" and "label_row" take named arguments; "run" carries a
// button key; "set" carries a field key and value.
std::optional<std::string> LabelTemplateEditor::Command(const std::string& command, const PanelArgs& args) {
  if (command == "label_open") return edited_.Open(PanelArg(args, "file"));
  if (command == "label_set") return SetSetting(PanelArg(args, "key"), PanelArg(args, "value"));
  if (command == "label_row") {
    int column = 0, style = 0;
    if (!ParseCount(PanelArg(args, "column"), 1, column)) return std::string("The column is 0 or 1.");
    const std::string text = PanelArg(args, "text");
    const std::string style_text = PanelArg(args, "style");
    // An empty style is passed as nullptr, which leaves the row's style as it is. Any other style
    // must be a whole number from 0 to 31.
    if (!style_text.empty() && !ParseCount(style_text, 31, style)) return std::string("A row style is 0 to 31.");
    return SetRow(column, PanelArg(args, "index"), &text, style_text.empty() ? nullptr : &style);
  }
  if (command == "label_test_print") return TestPrint();
  if (command == "run") {
    const std::string button = PanelArg(args, "button");
    if (button == "label_add_row1" || button == "label_add_row2") {
      // The button's last character turns "label_add_row1" into column 0 and "label_add_row2" into
      // column 1.
      const int column = button.back() - '1';
      const std::string text = "<TEXT>: ";
      // The index equals the current row count, so SetRow appends a row starting with the text
      // "<TEXT>: ".
      return SetRow(column, std::to_string(edited_.Snapshot().t.columns[column].rows.size()), &text, nullptr);
    }
    if (button == "label_delete_row") {
      // After the erase, the same position stays chosen, or the last row if the erased row was the
      // last. Deleting row 1 of 3 keeps row 1, now the former third row. Deleting the only row
      // gives -1, so no row is chosen.
      return edited_.Change([](LabelTemplate& t, int& column, int& row) {
        std::vector<LabelRow>& rows = t.columns[column].rows;
        if (row < 0 || row >= static_cast<int>(rows.size())) return std::string("Choose a row first.");
        rows.erase(rows.begin() + row);
        row = std::min(row, static_cast<int>(rows.size()) - 1);
        return std::string();
      });
    }
    if (button == "label_save_as") return edited_.SaveAs(PanelArg(args, "argument"));
    if (button == "label_test_print") return TestPrint();
    return std::nullopt;
  }
  if (command != "set") return std::nullopt;
  const std::string key = PanelArg(args, "key");
  const std::string value = PanelArg(args, "value");
  if (key == "label_file") return edited_.ChooseFile(value);
  if (key == "label_column1" || key == "label_column2") {
    // The chosen column switches only when ChooseRow accepts the value for that column's rows.
    const int chosen_column = key.back() - '1';
    return edited_.Choose([&](const LabelTemplate& t, int& column, int& row) {
      std::string error = ChooseRow(value, t.columns[chosen_column].rows.size(), row);
      if (error.empty()) column = chosen_column;
      return error;
    });
  }
  // Edits the chosen row. With no row chosen, the index text is "-1", which ParseCount rejects,
  // and the answer is "No such row.".
  if (key == "label_row_text") {
    const auto v = edited_.Snapshot();
    return SetRow(v.column, std::to_string(v.row), &value, nullptr);
  }
  if (key == "label_row_align" || key == "label_row_valign" || key == "label_row_bold") return ChangeStyle(key, value);
  if (IsSettingKey(key)) return SetSetting(key, value);
  return std::nullopt;
}

// Finds the key in both tables, then checks the value before calling Change, so a bad value leaves
// the template untouched. For example, "30" for label_width gives "Width (inches) is a number from
// 0.1 to 20.".
std::string LabelTemplateEditor::SetSetting(const std::string& key, const std::string& value) {
  double number = 0;
  int whole = 0;
  const NumberSetting* number_setting = nullptr;
  const ChoiceSetting* choice_setting = nullptr;
  for (const NumberSetting& s : kNumbers) {
    if (key == s.key) number_setting = &s;
  }
  for (const ChoiceSetting& s : kChoices) {
    if (key == s.key) choice_setting = &s;
  }
  if (number_setting != nullptr && !ParseNumber(value, number_setting->low, number_setting->high, number)) {
    return std::string(number_setting->label) + " is a number from " +
           FormatText("%g to %g.", number_setting->low, number_setting->high);
  }
  if (choice_setting != nullptr && !ParseCount(value, choice_setting->limit, whole)) {
    return std::string(choice_setting->label) + ": no such choice.";
  }
  // The width percentage must be 1 to 100; "0" is refused even though ParseCount accepts it.
  if (key == "label_size" && (!ParseCount(value, 100, whole) || whole < 1)) return "The column width is 1 to 100 percent.";
  if (number_setting == nullptr && choice_setting == nullptr && key != "label_size") return "unknown field " + key;
  // The callback uses the setting pointers and the parsed values by reference. It writes through
  // the member pointer, or else to the first column's size.
  return edited_.Change([&](LabelTemplate& t, int&, int&) {
    if (number_setting != nullptr) t.*number_setting->member = number;
    else if (choice_setting != nullptr) t.*choice_setting->member = whole;
    else t.columns[0].size = whole;
    return std::string();
  });
}

// Checks the text before calling Change. The index may be at most the current row count, where a
// row is appended. With 3 rows, "3" appends a fourth row and "4" is "No such row.". The edited row
// then becomes the chosen one, so later row edits act on it.
std::string LabelTemplateEditor::SetRow(int column, const std::string& index_text, const std::string* text,
                                        const int* style) {
  if (text != nullptr) {
    if (!QuotableText(*text)) return "A label row holds no double quote and no line break.";
    if (text->size() > 260) return "A label row holds at most 260 characters.";
  }
  return edited_.Change([&](LabelTemplate& t, int& chosen_column, int& chosen_row) {
    std::vector<LabelRow>& rows = t.columns[column].rows;
    int index = -1;
    if (!ParseCount(index_text, static_cast<int>(rows.size()), index)) return std::string("No such row.");
    if (index >= kMaxLabelRows) return std::string("A column holds at most 32 rows.");
    if (index == static_cast<int>(rows.size())) rows.emplace_back();
    LabelRow& row = rows[index];
    if (text != nullptr) {
      // The editor's own row form "text || style" is taken as it is shown.
      if (text->find("||") != std::string::npos) row = ParseLabelRowText(*text);
      else row.text = *text;
    }
    if (style != nullptr) row.style = *style;
    chosen_column = column;
    chosen_row = index;
    return std::string();
  });
}

// The bold key takes "0" or "1"; the alignment keys take 0 to 2. The callback reads the row's
// three style parts, replaces the one the key names, and writes all three back. A Right and Bottom
// row set to alignment 2 becomes Center and Bottom, and its bold bit is kept.
std::string LabelTemplateEditor::ChangeStyle(const std::string& key, const std::string& value) {
  int number = 0;
  if (key == "label_row_bold" ? value != "0" && value != "1" : !ParseCount(value, 2, number)) {
    return "No such choice.";
  }
  return edited_.Change([&](LabelTemplate& t, int& column, int& chosen) {
    LabelColumn& c = t.columns[column];
    if (chosen < 0 || chosen >= static_cast<int>(c.rows.size())) return std::string("Choose a row first.");
    LabelRow& row = c.rows[chosen];
    int alignment = StyleAlignment(row.style);
    int valignment = StyleVAlignment(row.style);
    bool bold = (row.style & kRowBold) != 0;
    // The column keeps the alignment last chosen, as the file records it.
    if (key == "label_row_bold") bold = value == "1";
    else if (key == "label_row_align") alignment = c.alignment = number;
    else valignment = c.valignment = number;
    row.style = StyleWith(row.style, alignment, valignment, bold);
    return std::string();
  });
}

// Passes only the template's name and type to TestPrintLabel, not the template data held here.
std::string LabelTemplateEditor::TestPrint() {
  const auto v = edited_.Snapshot();
  if (!v.open) return "Open a label template first.";
  if (!TestPrintLabel(v.t.name, v.t.type)) {
    return std::string("Nothing was printed: the sample log ") + kSampleLogPath +
           " of the override folder is missing or empty, or the print queue is closed.";
  }
  return {};
}

// The sample records live in `collection`, which is freed only after drawing. The temporary file
// is removed whether drawing succeeded or not. A failure is logged with RenderLabelFile's error
// text.
bool LabelTemplateEditor::Preview(std::string& png) {
  const auto v = edited_.Snapshot();
  if (!v.open) return false;
  ReportCollection collection;
  const SampleRecords sample = LoadSampleRecords(collection);
  const std::string path = PreviewPath();
  std::string error;
  // The `&&` means the file is not read when rendering fails.
  const bool drawn = RenderLabelFile(v.t, sample.device, sample.system, kPreviewDpi, path, error) &&
                     fs::ReadFile(path, png);
  std::remove(path.c_str());
  FreeCollection(&collection);
  if (!drawn) WriteLog("Label preview of " + v.t.name + " not drawn: " + error + "\n", 1);
  return drawn;
}
