#include "console/reporting_template_editor.h"

#include <cmath>

#include "console/reporting_fields.h"
#include "foundation/log.h"
#include "reports/report_fields.h"
#include "reports/report_page.h"

namespace {

constexpr const char* kNoTemplate = "(choose a report template)";
constexpr const char* kTemplateGroup = "Report Template";
constexpr const char* kRowsGroup = "Template Rows";
constexpr const char* kPreviewGroup = "Preview";
constexpr int kPreviewWidth = 850;

// The row kinds a row's name may be; any other name is a caption of a user-defined row.
const std::vector<std::string>& RowKinds() {
  static const std::vector<std::string> kinds{
      "<TITLE>", "<TITLE2>", "<TITLE3>", "<IMAGE_TOP_RIGHT>", "<CHASSIS_IMAGE>", "<FILE>", "<ERASURE_STATISTICS>",
      "<SYSTEM_OTHERDEVICES>", "<SYSTEM_PROCESSING_INFO>", "<VERIFY_TYPE>", "<SYSTEM_FIELD>", "<SYSTEST_FIELD>",
      "<DEVICE_FIELD>", "Report Date", "Report Time", "Operator"};
  return kinds;
}

// The values of the rows whose value is not free: the statistics tables.
const std::vector<std::string>& StatisticsValues() {
  static const std::vector<std::string> values{
      "<ERASURE_STATISTICS>",          "<ERASURE_STATISTICS_NO3RD>",        "<ERASURE_STATISTICS_ALL>",
      "<ERASURE_STATISTICS_ALL_NO3RD>", "<ERASURE_STATISTICS_NOGRADES>", "<ERASURE_STATISTICS_NOGRADES_NO3RD>"};
  return values;
}

// What a row's value may be: the statistics tables for a statistics row, the report fields
// for a field row, else the header placeholders.
std::vector<std::string> ValueSuggestions(const std::string& row_name) {
  if (row_name == "<ERASURE_STATISTICS>") return StatisticsValues();
  std::vector<std::string> names;
  for (const auto& [kind, group] : {std::pair{"<DEVICE_FIELD>", FieldGroup::kDevice},
                                    std::pair{"<SYSTEM_FIELD>", FieldGroup::kSystem},
                                    std::pair{"<SYSTEST_FIELD>", FieldGroup::kSystemTest}}) {
    if (row_name != kind) continue;
    for (const ReportField& f : ReportFields(group)) names.push_back(f.name);
    return names;
  }
  return HeaderPlaceholders();
}

std::vector<std::string> TypeNames() {
  std::vector<std::string> names;
  for (int type = kReportDeviceTable; type <= kReportUserDefined; ++type) names.push_back(ReportTypeName(type));
  return names;
}

}  // namespace

ReportTemplateEditor& GetReportTemplateEditor() {
  static ReportTemplateEditor editor;
  return editor;
}

void ReportTemplateEditor::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
  template_ = {};
  selected_ = -1;
  version_.clear();
}

void ReportTemplateEditor::AddFields(std::vector<PanelField>& fields) {
  bool open;
  ReportTemplate t;
  int selected;
  std::string version;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open = open_;
    t = template_;
    selected = selected_;
    version = version_;
  }
  fields.push_back(ChoiceField("template_file", "Template", kTemplateGroup, TemplateFiles(TemplateKind::kReport), open ? t.name : "", kNoTemplate, "The report template to edit, from the ReportTemplates folder"));
  PanelField type = MakePanelField("template_type", "Report type", kTemplateGroup, FieldKind::kChoice,
                                   open ? std::to_string(t.type) : "-1", "What the report shows and how it is laid out");
  type.choices = TypeNames();
  type.enabled = open;
  fields.push_back(type);
  PanelField width = NumberField("template_width", "Page width (inches)", kTemplateGroup, t.page_width, 1);
  PanelField height = NumberField("template_height", "Page height (inches)", kTemplateGroup, t.page_height, 1);
  width.enabled = height.enabled = open;
  fields.push_back(width);
  fields.push_back(height);
  PanelField save_as = ButtonField("template_save_as", "Save As...", kTemplateGroup,
                                   "Saves the template under a new name and goes on editing that one", open);
  save_as.prompt = "Save the template as";
  fields.push_back(save_as);
  if (!open) {
    fields.push_back(MakePanelField("template_hint", "No template open", kTemplateGroup, FieldKind::kNotice,
                                    "Choose a report template above. Every change is saved at once."));
    return;
  }

  PanelField rows = MakePanelField("template_rows", "Rows (at most 40)", kRowsGroup, FieldKind::kTable,
                                   selected < 0 ? std::string() : std::to_string(selected));
  rows.columns = {"Row", "Name", "Value"};
  for (size_t i = 0; i < t.rows.size(); ++i) {
    rows.rows.push_back({std::to_string(i + 1), t.rows[i].name, t.rows[i].value});
    rows.row_keys.push_back(std::to_string(i));
  }
  fields.push_back(rows);
  const bool chosen = selected >= 0 && selected < static_cast<int>(t.rows.size());
  PanelField name = MakePanelField("template_row_name", "Row name", kRowsGroup, FieldKind::kText,
                                   chosen ? t.rows[selected].name : "",
                                   "A row kind, or the caption of a user-defined row (empty: from its value)");
  name.choices = RowKinds();
  PanelField value = MakePanelField("template_row_value", "Row value", kRowsGroup, FieldKind::kText,
                                    chosen ? t.rows[selected].value : "",
                                    "A field, a placeholder or free text (empty: an underline)");
  if (chosen) value.choices = ValueSuggestions(t.rows[selected].name);
  name.enabled = value.enabled = chosen;
  fields.push_back(name);
  fields.push_back(value);
  fields.push_back(ButtonField("template_add_row", "Add Row", kRowsGroup, "Adds a row at the end of the template",
                               t.rows.size() < static_cast<size_t>(kMaxTemplateRows)));
  fields.push_back(ButtonField("template_delete_row", "Delete Row", kRowsGroup, "Removes the chosen row", chosen));

  fields.push_back(MakePanelField("template_preview",
                                  std::string("The page of a ") + ReportTypeName(t.type) + " report with sample values",
                                  kPreviewGroup, FieldKind::kPicture, version));
}

std::optional<std::string> ReportTemplateEditor::Command(const std::string& command, const PanelArgs& args) {
  if (command == "template_open") return Open(PanelArg(args, "file"));
  if (command == "template_set") return Set(args);
  if (command == "template_row") return SetRow(PanelArg(args, "index"), PanelArg(args, "name"), PanelArg(args, "value"));
  if (command == "run") {
    const std::string button = PanelArg(args, "button");
    if (button == "template_add_row") {
      std::string count;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        count = std::to_string(template_.rows.size());
      }
      return SetRow(count, "", "");
    }
    if (button == "template_delete_row") return DeleteRow();
    if (button == "template_save_as") return SaveAs(PanelArg(args, "argument"));
    return std::nullopt;
  }
  if (command != "set") return std::nullopt;
  const std::string key = PanelArg(args, "key");
  const std::string value = PanelArg(args, "value");
  if (key == "template_file") {
    std::string open_name;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (open_) open_name = template_.name;
    }
    std::string file;
    if (!ChosenEntry(TemplateFiles(TemplateKind::kReport), open_name, kNoTemplate, value, file)) {
      return std::string("No such template.");
    }
    return file.empty() ? std::string() : Open(file);
  }
  if (key == "template_type") return Set({{"type", value}});
  if (key == "template_width") return Set({{"width", value}});
  if (key == "template_height") return Set({{"height", value}});
  if (key == "template_rows") return Select(value);
  if (key == "template_row_name" || key == "template_row_value") {
    std::string index, name, row_value;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (selected_ < 0 || selected_ >= static_cast<int>(template_.rows.size())) return std::string("Choose a row first.");
      index = std::to_string(selected_);
      name = template_.rows[selected_].name;
      row_value = template_.rows[selected_].value;
    }
    if (key == "template_row_name") name = value;
    else row_value = value;
    return SetRow(index, name, row_value);
  }
  return std::nullopt;
}

std::string ReportTemplateEditor::Open(const std::string& file) {
  if (!PlainFileName(file)) return "Choose a template of the ReportTemplates folder.";
  ReportTemplate loaded;
  if (!LoadReportTemplate(file, loaded)) return "The template " + file + " could not be loaded.";
  std::lock_guard<std::mutex> lock(mutex_);
  template_ = std::move(loaded);
  if (template_.name.empty()) template_.name = file;
  open_ = true;
  selected_ = -1;
  version_ = NextPictureVersion();
  return {};
}

std::string ReportTemplateEditor::Commit(const ReportTemplate& changed) {
  if (!SaveReportTemplate(changed.name, changed)) {
    WriteLog("Report template editor: " + changed.name + " could not be saved\n", 1);
    return "The template " + changed.name + " could not be saved; nothing was changed.";
  }
  template_ = changed;
  version_ = NextPictureVersion();
  return {};
}

std::string ReportTemplateEditor::Set(const PanelArgs& args) {
  const std::string type_text = PanelArg(args, "type");
  const std::string width_text = PanelArg(args, "width");
  const std::string height_text = PanelArg(args, "height");
  if (type_text.empty() && width_text.empty() && height_text.empty()) return "Give a type, a width or a height.";
  int type = 0;
  double width = 0, height = 0;
  if (!type_text.empty() && !ParseCount(type_text, kReportUserDefined, type)) return "The report type is 0 to 5.";
  // The file keeps one decimal: the editor keeps what the file will give back.
  if (!width_text.empty() && !ParseNumber(width_text, 0.1, 100, width)) return "The page width is 0.1 to 100 inches.";
  if (!height_text.empty() && !ParseNumber(height_text, 0.1, 100, height)) {
    return "The page height is 0.1 to 100 inches.";
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) return "Open a template first.";
  ReportTemplate changed = template_;
  if (!type_text.empty()) changed.type = type;
  if (!width_text.empty()) changed.page_width = std::round(width * 10) / 10;
  if (!height_text.empty()) changed.page_height = std::round(height * 10) / 10;
  return Commit(changed);
}

std::string ReportTemplateEditor::SetRow(const std::string& index_text, const std::string& name,
                                         const std::string& value) {
  // A line break would end the file's line; a quote is made a single one by the row's rules.
  for (unsigned char c : name + value) {
    if (c < 0x20 || c == 0x7f) return "A row holds no line breaks or control characters.";
  }
  if (name.size() > kTemplateRowNameSize) {
    return "A row name holds at most " + std::to_string(kTemplateRowNameSize) + " characters.";
  }
  if (value.size() > kTemplateRowValueSize) {
    return "A row value holds at most " + std::to_string(kTemplateRowValueSize) + " characters.";
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) return "Open a template first.";
  int index = -1;
  if (!ParseCount(index_text, static_cast<int>(template_.rows.size()), index)) return "No such row.";
  if (index >= kMaxTemplateRows) return "A template holds at most 40 rows.";
  ReportTemplate changed = template_;
  const TemplateRow row = EditTemplateRow(name, value);
  if (index == static_cast<int>(changed.rows.size())) changed.rows.push_back(row);
  else changed.rows[index] = row;
  std::string error = Commit(changed);
  if (error.empty()) selected_ = index;
  return error;
}

std::string ReportTemplateEditor::DeleteRow() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_ || selected_ < 0 || selected_ >= static_cast<int>(template_.rows.size())) return "Choose a row first.";
  ReportTemplate changed = template_;
  changed.rows.erase(changed.rows.begin() + selected_);
  std::string error = Commit(changed);
  if (error.empty() && selected_ >= static_cast<int>(template_.rows.size())) selected_ = static_cast<int>(template_.rows.size()) - 1;
  return error;
}

std::string ReportTemplateEditor::Select(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (key.empty()) {
    selected_ = -1;
    return {};
  }
  int index = -1;
  if (!open_ || !ParseCount(key, static_cast<int>(template_.rows.size()) - 1, index)) return "No such row.";
  selected_ = index;
  return {};
}

std::string ReportTemplateEditor::SaveAs(const std::string& name) {
  if (!PlainFileName(name) || name.size() > 64) return "A template name is a file name without a folder.";
  ReportTemplate t;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return "Open a template first.";
    t = template_;
  }
  const std::string file = WithExtension(name, ".tpl");
  t.name = file;
  if (!SaveReportTemplate(file, t)) return "The template " + file + " could not be saved.";
  return Open(file);
}

bool ReportTemplateEditor::Preview(std::string& png) {
  ReportTemplate t;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return false;
    t = template_;
  }
  png = RenderReportPreviewPng(t, kPreviewWidth);
  return !png.empty();
}
