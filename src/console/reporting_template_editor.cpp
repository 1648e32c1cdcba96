/*
 * Backs the reporting panel's report-template editor: AddFields turns a snapshot of the edited
 * template into panel fields, and Command routes panel commands and field edits into changes.
 * Every change goes through edited_.Change, which hands the template, a column and the selected
 * row to a lambda; a non-empty string from the lambda is the refusal. Input is checked before
 * Change is called, so a refused edit leaves the template as it was. Preview renders the open
 * template. SetRow also copies a one-page certificate's top-right image to the shared logo path.
 */
#include "console/reporting_template_editor.h"

#include <algorithm>
#include <cmath>

#include "platform/fs.h"
#include "reports/report_fields.h"
#include "reports/report_page.h"

namespace {

constexpr const char* kTemplateGroup = "Report Template";
constexpr const char* kRowsGroup = "Template Rows";
constexpr const char* kPreviewGroup = "Preview";
constexpr int kPreviewWidth = 850;
constexpr const char* kOnePageLogo = "Images/OnePage_logo.jpg";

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
  // Lists every type number from kReportDeviceTable through kReportUserDefined inclusive, in
  // ascending order.
  for (int type = kReportDeviceTable; type <= kReportUserDefined; ++type) names.push_back(ReportTypeName(type));
  return names;
}

}  // namespace

ReportTemplateEditor& GetReportTemplateEditor() {
  static ReportTemplateEditor editor;
  return editor;
}

// Sets up the edited template with its kind, the .tpl extension, two texts and the load and save
// functions it uses.
ReportTemplateEditor::ReportTemplateEditor()
    : edited_({TemplateKind::kReport, ".tpl", "report template", "(choose a report template)", LoadReportTemplate,
               SaveReportTemplate}) {}

void ReportTemplateEditor::AddFields(std::vector<PanelField>& fields) {
  const auto [open, t, column, selected, version] = edited_.Snapshot();
  fields.push_back(edited_.FileField("template_file", kTemplateGroup,
                                     "The report template to edit, from the ReportTemplates folder"));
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
  // With no template open only the file choice, the disabled type and size fields, Save As and
  // this notice are shown; rows, row editing and the preview are left out.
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
  // The selected index can be -1 or past the end, so the name and value fields are filled only for
  // an index that is inside the rows.
  const bool chosen = selected >= 0 && selected < static_cast<int>(t.rows.size());
  PanelField name = MakePanelField("template_row_name", "Row name", kRowsGroup, FieldKind::kText,
                                   chosen ? t.rows[selected].name : "",
                                   "A row kind, or the caption of a user-defined row (empty: from its value)");
  name.choices = RowKinds();
  PanelField value = MakePanelField("template_row_value", "Row value", kRowsGroup, FieldKind::kText,
                                    chosen ? t.rows[selected].value : "",
                                    "A field, a placeholder or free text (empty: an underline)");
  // The suggestions follow the row's name: a "<DEVICE_FIELD>" row, for example, offers the device
  // report fields, while a caption row gets the header placeholders.
  if (chosen) value.choices = ValueSuggestions(t.rows[selected].name);
  name.enabled = value.enabled = chosen;
  fields.push_back(name);
  fields.push_back(value);
  fields.push_back(ButtonField("template_add_row", "Add Row", kRowsGroup, "Adds a row at the end of the template",
                               t.rows.size() < static_cast<size_t>(kMaxTemplateRows)));
  fields.push_back(ButtonField("template_delete_row", "Delete Row", kRowsGroup, "Removes the chosen row", chosen));

  // The preview field's value is the snapshot's version.
  fields.push_back(MakePanelField("template_preview",
                                  std::string("The page of a ") + ReportTypeName(t.type) + " report with sample values",
                                  kPreviewGroup, FieldKind::kPicture, version));
}

// Direct commands carry their own arguments; "run" is a button press named by "button", and "set"
// is a field edit named by "key" with "value". Any other command or key gives nullopt so that
// another editor can handle it.
std::optional<std::string> ReportTemplateEditor::Command(const std::string& command, const PanelArgs& args) {
  if (command == "template_open") return edited_.Open(PanelArg(args, "file"));
  if (command == "template_set") return Set(args);
  if (command == "template_row") return SetRow(PanelArg(args, "index"), PanelArg(args, "name"), PanelArg(args, "value"));
  if (command == "run") {
    const std::string button = PanelArg(args, "button");
    // Passing the current row count as the index makes SetRow append an empty row and select it.
    if (button == "template_add_row") return SetRow(std::to_string(edited_.Snapshot().t.rows.size()), "", "");
    if (button == "template_delete_row") {
      return edited_.Change([](ReportTemplate& t, int&, int& row) {
        if (row < 0 || row >= static_cast<int>(t.rows.size())) return std::string("Choose a row first.");
        t.rows.erase(t.rows.begin() + row);
        // The selection stays at the same index, or moves to the new last row. Example: with 3
        // rows and row 2 deleted, 2 rows remain and row becomes min(2, 1) = 1; deleting the only
        // row gives -1, no selection.
        row = std::min(row, static_cast<int>(t.rows.size()) - 1);
        return std::string();
      });
    }
    if (button == "template_save_as") return edited_.SaveAs(PanelArg(args, "argument"));
    return std::nullopt;
  }
  if (command != "set") return std::nullopt;
  const std::string key = PanelArg(args, "key");
  const std::string value = PanelArg(args, "value");
  if (key == "template_file") return edited_.ChooseFile(value);
  if (key == "template_type") return Set({{"type", value}});
  if (key == "template_width") return Set({{"width", value}});
  if (key == "template_height") return Set({{"height", value}});
  if (key == "template_rows") {
    return edited_.Choose([&](const ReportTemplate& t, int&, int& row) { return ChooseRow(value, t.rows.size(), row); });
  }
  if (key == "template_row_name" || key == "template_row_value") {
    const auto v = edited_.Snapshot();
    // A name or value edit keeps the other half of the selected row, so SetRow always receives
    // both.
    if (v.row < 0 || v.row >= static_cast<int>(v.t.rows.size())) return std::string("Choose a row first.");
    const TemplateRow& row = v.t.rows[v.row];
    return SetRow(std::to_string(v.row), key == "template_row_name" ? value : row.name,
                  key == "template_row_value" ? value : row.value);
  }
  return std::nullopt;
}

std::string ReportTemplateEditor::Set(const PanelArgs& args) {
  const std::string type_text = PanelArg(args, "type");
  const std::string width_text = PanelArg(args, "width");
  const std::string height_text = PanelArg(args, "height");
  // At least one of the three is required; any that are given are all parsed before the change, so
  // one bad value refuses the whole edit.
  if (type_text.empty() && width_text.empty() && height_text.empty()) return "Give a type, a width or a height.";
  int type = 0;
  double width = 0, height = 0;
  if (!type_text.empty() && !ParseCount(type_text, kReportUserDefined, type)) return "The report type is 0 to 5.";
  if (!width_text.empty() && !ParseNumber(width_text, 0.1, 100, width)) return "The page width is 0.1 to 100 inches.";
  if (!height_text.empty() && !ParseNumber(height_text, 0.1, 100, height)) {
    return "The page height is 0.1 to 100 inches.";
  }
  return edited_.Change([&](ReportTemplate& t, int&, int&) {
    // The file keeps one decimal: the editor keeps what the file will give back.
    if (!type_text.empty()) t.type = type;
    // Example: a width of 8.26 becomes round(82.6) / 10 = 8.3.
    if (!width_text.empty()) t.page_width = std::round(width * 10) / 10;
    if (!height_text.empty()) t.page_height = std::round(height * 10) / 10;
    return std::string();
  });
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
  const TemplateRow edited = EditTemplateRow(name, value);
  bool one_page = false;
  std::string error = edited_.Change([&](ReportTemplate& t, int&, int& row) {
    int index = -1;
    // The index may equal the row count, which appends a row; a larger index is refused.
    if (!ParseCount(index_text, static_cast<int>(t.rows.size()), index)) return std::string("No such row.");
    if (index >= kMaxTemplateRows) return std::string("A template holds at most 40 rows.");
    if (index == static_cast<int>(t.rows.size())) t.rows.push_back(edited);
    else t.rows[index] = edited;
    row = index;
    // The type is read inside the change, so the logo check below uses the template as it was when
    // the row was stored.
    one_page = t.type == kReportDeviceOnePage;
    return std::string();
  });
  // The logo is copied only after the row was stored, and only for an "<IMAGE_TOP_RIGHT>" row of a
  // one-page template; a failed copy therefore reports that the row itself was saved.
  if (!error.empty() || !one_page || edited.name != "<IMAGE_TOP_RIGHT>") return error;
  // One-page certificates take their logo from one place.
  std::string logo;
  const std::string target = fs::Resolve(kOnePageLogo);
  if (!fs::ReadFile(fs::Resolve(edited.value), logo) ||
      !fs::CreateDirectories(target.substr(0, target.find_last_of('/'))) || !fs::SaveFile(target, logo)) {
    return "The row was saved, but " + edited.value + " could not be copied to " + kOnePageLogo + ".";
  }
  return {};
}

bool ReportTemplateEditor::Preview(std::string& png) {
  const auto v = edited_.Snapshot();
  if (!v.open) return false;
  // The page is rendered kPreviewWidth (850) pixels wide; an empty result counts as no preview.
  png = RenderReportPreviewPng(v.t, kPreviewWidth);
  return !png.empty();
}
