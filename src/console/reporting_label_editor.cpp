#include "console/reporting_label_editor.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "console/reporting_fields.h"
#include "console/reporting_sample.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "reports/label_draw.h"
#include "reports/label_printing.h"

namespace {

constexpr const char* kNoTemplate = "(choose a label template)";
constexpr const char* kLabelGroup = "Label Template";
constexpr const char* kRowsGroup = "Label Rows";
constexpr const char* kPreviewGroup = "Preview";
constexpr double kPreviewDpi = 203;

const std::vector<std::string> kTypeNames{"Device", "System", "Battery", "CPU", "Memory"};
const std::vector<std::string> kOrientations{"Landscape", "Portrait", "Landscape-2", "Portrait-2"};
const std::vector<std::string> kFonts{"Auto", "Fixed"};
const std::vector<std::string> kAlignments{"Left", "Right", "Center"};
const std::vector<std::string> kVAlignments{"Top", "Bottom", "Center"};

// The label's numbers as the form edits them.
struct NumberSetting {
  const char* key;
  const char* label;
  double LabelTemplate::*member;
  double low, high;
  const char* tooltip;
};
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

PanelField ColumnTable(int column, const LabelColumn& c, int chosen) {
  const std::string key = "label_column" + std::to_string(column + 1);
  PanelField table = MakePanelField(key, "Column " + std::to_string(column + 1), kRowsGroup, FieldKind::kTable,
                                    chosen < 0 ? std::string() : std::to_string(chosen));
  table.columns = {"Row", "Element", "Alignment", "Vertical", "Bold"};
  for (size_t i = 0; i < c.rows.size(); ++i) {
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

int StyleAlignment(int style) { return (style & kRowCentred) != 0 ? 2 : (style & kRowRight) != 0 ? 1 : 0; }
int StyleVAlignment(int style) { return (style & kRowVCentred) != 0 ? 2 : (style & kRowBottom) != 0 ? 1 : 0; }
int StyleWith(int style, int alignment, int valignment, bool bold) {
  style &= ~(kRowCentred | kRowRight | kRowVCentred | kRowBottom | kRowBold);
  if (alignment == 1) style |= kRowRight;
  if (alignment == 2) style |= kRowCentred;
  if (valignment == 1) style |= kRowBottom;
  if (valignment == 2) style |= kRowVCentred;
  if (bold) style |= kRowBold;
  return style;
}

LabelTemplateEditor& GetLabelTemplateEditor() {
  static LabelTemplateEditor editor;
  return editor;
}

void LabelTemplateEditor::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
  template_ = {};
  column_ = 0;
  selected_ = -1;
  version_.clear();
}

void LabelTemplateEditor::AddFields(std::vector<PanelField>& fields) {
  bool open;
  LabelTemplate t;
  int column, selected;
  std::string version;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open = open_;
    t = template_;
    column = column_;
    selected = selected_;
    version = version_;
  }
  fields.push_back(ChoiceField("label_file", "Template", kLabelGroup, TemplateFiles(TemplateKind::kLabel), open ? t.name : "", kNoTemplate, "The label template to edit, from the LabelTemplates folder"));
  for (const ChoiceSetting& s : kChoices) {
    PanelField f;
    if (s.choices != nullptr) {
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
  if (!open) {
    fields.push_back(MakePanelField("label_hint", "No label template open", kLabelGroup, FieldKind::kNotice,
                                    "Choose a label template above. Every change is saved at once."));
    return;
  }

  for (int c = 0; c < 2; ++c) fields.push_back(ColumnTable(c, t.columns[c], c == column ? selected : -1));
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
  for (int c = 0; c < 2; ++c) {
    fields.push_back(ButtonField("label_add_row" + std::to_string(c + 1),
                                 "Add Row to Column " + std::to_string(c + 1), kRowsGroup,
                                 "Adds a text row at the end of the column",
                                 t.columns[c].rows.size() < static_cast<size_t>(kMaxLabelRows)));
  }
  fields.push_back(ButtonField("label_delete_row", "Delete Row", kRowsGroup, "Removes the chosen row", chosen));

  fields.push_back(MakePanelField("label_preview",
                                  "The label for the sample device at " + std::to_string(int(kPreviewDpi)) + " dpi",
                                  kPreviewGroup, FieldKind::kPicture, version));
}

std::optional<std::string> LabelTemplateEditor::Command(const std::string& command, const PanelArgs& args) {
  if (command == "label_open") return Open(PanelArg(args, "file"));
  if (command == "label_set") return SetSetting(PanelArg(args, "key"), PanelArg(args, "value"));
  if (command == "label_row") {
    int column = 0, style = 0;
    if (!ParseCount(PanelArg(args, "column"), 1, column)) return std::string("The column is 0 or 1.");
    const std::string text = PanelArg(args, "text");
    const std::string style_text = PanelArg(args, "style");
    if (!style_text.empty() && !ParseCount(style_text, 31, style)) return std::string("A row style is 0 to 31.");
    return SetRow(column, PanelArg(args, "index"), &text, style_text.empty() ? nullptr : &style);
  }
  if (command == "label_test_print") return TestPrint();
  if (command == "run") {
    const std::string button = PanelArg(args, "button");
    if (button == "label_add_row1" || button == "label_add_row2") {
      const int column = button.back() - '1';
      std::string count;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        count = std::to_string(template_.columns[column].rows.size());
      }
      const std::string text = "<TEXT>: ";
      return SetRow(column, count, &text, nullptr);
    }
    if (button == "label_delete_row") return DeleteRow();
    if (button == "label_save_as") return SaveAs(PanelArg(args, "argument"));
    if (button == "label_test_print") return TestPrint();
    return std::nullopt;
  }
  if (command != "set") return std::nullopt;
  const std::string key = PanelArg(args, "key");
  const std::string value = PanelArg(args, "value");
  if (key == "label_file") {
    std::string open_name;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (open_) open_name = template_.name;
    }
    std::string file;
    if (!ChosenEntry(TemplateFiles(TemplateKind::kLabel), open_name, kNoTemplate, value, file)) {
      return std::string("No such template.");
    }
    return file.empty() ? std::string() : Open(file);
  }
  if (key == "label_column1") return Select(0, value);
  if (key == "label_column2") return Select(1, value);
  if (key == "label_row_text") {
    int column;
    std::string index;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      column = column_;
      index = std::to_string(selected_);
    }
    return SetRow(column, index, &value, nullptr);
  }
  if (key == "label_row_align" || key == "label_row_valign" || key == "label_row_bold") return ChangeStyle(key, value);
  if (IsSettingKey(key)) return SetSetting(key, value);
  return std::nullopt;
}

std::string LabelTemplateEditor::Open(const std::string& file) {
  if (!PlainFileName(file)) return "Choose a template of the LabelTemplates folder.";
  LabelTemplate loaded;
  if (!LoadLabelTemplate(file, loaded)) return "The label template " + file + " could not be loaded.";
  std::lock_guard<std::mutex> lock(mutex_);
  template_ = std::move(loaded);
  if (template_.name.empty()) template_.name = file;
  open_ = true;
  column_ = 0;
  selected_ = -1;
  version_ = NextPictureVersion();
  return {};
}

std::string LabelTemplateEditor::Commit(const LabelTemplate& changed) {
  if (!SaveLabelTemplate(changed.name, changed)) {
    WriteLog("Label template editor: " + changed.name + " could not be saved\n", 1);
    return "The label template " + changed.name + " could not be saved; nothing was changed.";
  }
  template_ = changed;
  version_ = NextPictureVersion();
  return {};
}

std::string LabelTemplateEditor::SetSetting(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) return "Open a label template first.";
  LabelTemplate changed = template_;
  bool known = false;
  for (const NumberSetting& s : kNumbers) {
    if (key != s.key) continue;
    double number = 0;
    if (!ParseNumber(value, s.low, s.high, number)) {
      return std::string(s.label) + " is a number from " + FormatText("%g to %g.", s.low, s.high);
    }
    changed.*s.member = number;
    known = true;
  }
  for (const ChoiceSetting& s : kChoices) {
    if (key != s.key) continue;
    int number = 0;
    if (!ParseCount(value, s.limit, number)) return std::string(s.label) + ": no such choice.";
    changed.*s.member = number;
    known = true;
  }
  if (key == "label_size") {
    int percent = 0;
    if (!ParseCount(value, 100, percent) || percent < 1) return "The column width is 1 to 100 percent.";
    changed.columns[0].size = percent;
    known = true;
  }
  if (!known) return "unknown field " + key;
  return Commit(changed);
}

std::string LabelTemplateEditor::SetRow(int column, const std::string& index_text, const std::string* text,
                                        const int* style) {
  if (text != nullptr) {
    if (!QuotableText(*text)) return "A label row holds no double quote and no line break.";
    if (text->size() > 260) return "A label row holds at most 260 characters.";
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) return "Open a label template first.";
  LabelColumn& current = template_.columns[column];
  int index = -1;
  if (!ParseCount(index_text, static_cast<int>(current.rows.size()), index)) return "No such row.";
  if (index >= kMaxLabelRows) return "A column holds at most 32 rows.";
  LabelTemplate changed = template_;
  std::vector<LabelRow>& rows = changed.columns[column].rows;
  if (index == static_cast<int>(rows.size())) rows.emplace_back();
  LabelRow& row = rows[index];
  if (text != nullptr) {
    // The editor's own row form "text || style" is taken as it is shown.
    if (text->find("||") != std::string::npos) row = ParseLabelRowText(*text);
    else row.text = *text;
  }
  if (style != nullptr) row.style = *style;
  std::string error = Commit(changed);
  if (error.empty()) {
    column_ = column;
    selected_ = index;
  }
  return error;
}

std::string LabelTemplateEditor::ChangeStyle(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_ || selected_ < 0 || selected_ >= static_cast<int>(template_.columns[column_].rows.size())) {
    return "Choose a row first.";
  }
  LabelTemplate changed = template_;
  LabelColumn& column = changed.columns[column_];
  LabelRow& row = column.rows[selected_];
  int alignment = StyleAlignment(row.style);
  int valignment = StyleVAlignment(row.style);
  bool bold = (row.style & kRowBold) != 0;
  int number = 0;
  if (key == "label_row_bold") {
    if (value != "0" && value != "1") return "Bold is 0 or 1.";
    bold = value == "1";
  } else if (!ParseCount(value, 2, number)) {
    return "No such alignment.";
  } else if (key == "label_row_align") {
    alignment = column.alignment = number;
  } else {
    valignment = column.valignment = number;
  }
  row.style = StyleWith(row.style, alignment, valignment, bold);
  return Commit(changed);
}

std::string LabelTemplateEditor::DeleteRow() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_ || selected_ < 0 || selected_ >= static_cast<int>(template_.columns[column_].rows.size())) {
    return "Choose a row first.";
  }
  LabelTemplate changed = template_;
  std::vector<LabelRow>& rows = changed.columns[column_].rows;
  rows.erase(rows.begin() + selected_);
  std::string error = Commit(changed);
  if (error.empty() && selected_ >= static_cast<int>(rows.size())) selected_ = static_cast<int>(rows.size()) - 1;
  return error;
}

std::string LabelTemplateEditor::Select(int column, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  int index = -1;
  if (!key.empty() &&
      (!open_ || !ParseCount(key, static_cast<int>(template_.columns[column].rows.size()) - 1, index))) {
    return "No such row.";
  }
  column_ = column;
  selected_ = index;
  return {};
}

std::string LabelTemplateEditor::SaveAs(const std::string& name) {
  if (!PlainFileName(name) || name.size() > 64) return "A template name is a file name without a folder.";
  LabelTemplate t;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return "Open a label template first.";
    t = template_;
  }
  const std::string file = WithExtension(name, ".lbl");
  t.name = file;
  if (!SaveLabelTemplate(file, t)) return "The label template " + file + " could not be saved.";
  return Open(file);
}

std::string LabelTemplateEditor::TestPrint() {
  std::string name;
  int type;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return "Open a label template first.";
    name = template_.name;
    type = template_.type;
  }
  if (!TestPrintLabel(name, type)) {
    return std::string("Nothing was printed: the sample log ") + kSampleLogPath +
           " of the override folder is missing or empty, or the print queue is closed.";
  }
  return {};
}

bool LabelTemplateEditor::Preview(std::string& png) {
  LabelTemplate t;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return false;
    t = template_;
  }
  ReportCollection collection;
  const SampleRecords sample = LoadSampleRecords(collection);
  const std::string path = PreviewPath();
  std::string error;
  const bool drawn = RenderLabelFile(t, sample.device, sample.system, kPreviewDpi, path, error) &&
                     fs::ReadFile(path, png);
  std::remove(path.c_str());
  FreeCollection(&collection);
  if (!drawn) WriteLog("Label preview of " + t.name + " not drawn: " + error + "\n", 1);
  return drawn;
}
