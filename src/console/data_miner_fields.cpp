// The fields of the data miner window: the condition being written and the list of
// conditions, the statement, the query files and the results.
#include "console/data_miner_fields.h"

#include <algorithm>

#include "console/reporting_fields.h"

namespace {

// Each field names one of these groups as its section.
constexpr const char* kConditionGroup = "Query Conditions";
constexpr const char* kQueryGroup = "SQL Query";
constexpr const char* kFilesGroup = "Saved Queries";
constexpr const char* kResultsGroup = "Query Results";
// At most this many result rows go into the table.
constexpr size_t kShownRows = 500;

PanelField Choice(const std::string& key, const std::string& label, const std::vector<std::string>& entries,
                  const std::string& current, const std::string& tooltip) {
  PanelField f = MakePanelField(key, label, kConditionGroup, FieldKind::kChoice, "0", tooltip);
  f.choices = entries;
  // The value is the position of `current` in `entries` as text; any negative position becomes 0,
  // so the first entry shows.
  f.value = std::to_string(std::max(0, PositionOf(entries, current)));
  return f;
}

void AddConditionFields(std::vector<PanelField>& fields, const MinerView& view) {
  const QueryRow& d = view.draft;
  // Group, connector and operator come from the fixed lists and store a position, while table and
  // field use ChoiceField with a prompt for the empty choice.
  fields.push_back(Choice("qry_group", "Group", MinerGroups(), d.group,
                          "Conditions of one group are joined first; the groups are then joined with AND"));
  fields.push_back(Choice("qry_connector", "Joined With", MinerConnectors(), d.connector,
                          "How this condition joins the others of its group"));
  std::vector<std::string> columns;
  for (const DbColumnInfo& c : view.catalog.columns) columns.push_back(c.name);
  // While the catalog has no tables, the prompt asks for them to be read first.
  fields.push_back(ChoiceField("qry_table", "Table", kConditionGroup, view.catalog.tables, d.table,
                               view.catalog.tables.empty() ? "Read the tables first" : "Choose a table",
                               "The table the condition looks at"));
  fields.push_back(ChoiceField("qry_field", "Field", kConditionGroup, columns, d.field, "Choose a field",
                               "The column the condition compares"));
  fields.push_back(Choice("qry_operator", "Operator", MinerOperators(), d.op,
                          "How the column is compared; a value holding % always compares with LIKE"));
  fields.push_back(MakePanelField("qry_value", "Value", kConditionGroup, FieldKind::kText, d.value,
                                  "What the column is compared with, as SQL writes it ('text' or a number)"));
  fields.push_back(ButtonField("read_tables", "Read Tables", kConditionGroup,
                               "Reads the tables and columns of the database in force"));
  fields.push_back(ButtonField("add_condition", "Add Condition", kConditionGroup, "Adds the condition to the list"));
  // Delete is enabled only while a condition is chosen, and Clear only while there are conditions.
  fields.push_back(ButtonField("delete_condition", "Delete Condition", kConditionGroup,
                               "Removes the chosen condition", view.chosen >= 0));
  fields.push_back(ButtonField("clear_conditions", "Clear", kConditionGroup, "Removes every condition",
                               !view.rows.empty()));
  if (!view.catalog.message.empty()) {
    fields.push_back(MakePanelField("catalog_message", "Database", kConditionGroup, FieldKind::kNotice,
                                    view.catalog.message));
  }
  // The list's value is the chosen row's position as text, or "" when no row is chosen. Each row
  // key is its position, so a picked row maps back to view.rows.
  PanelField list = MakePanelField("conditions", "Conditions", kConditionGroup, FieldKind::kTable,
                                   view.chosen < 0 ? "" : std::to_string(view.chosen));
  list.columns = {"Group", "Joined With", "Table", "Field", "Operator", "Value"};
  for (size_t i = 0; i < view.rows.size(); ++i) {
    const QueryRow& r = view.rows[i];
    list.rows.push_back({r.group, r.connector, r.table, r.field, r.op, r.value});
    list.row_keys.push_back(std::to_string(i));
  }
  fields.push_back(list);
}

void AddQueryFields(std::vector<PanelField>& fields, const MinerView& view) {
  fields.push_back(ButtonField("build", "Build Query", kQueryGroup, "Writes the SELECT statement of the conditions"));
  // Run is enabled only when there is a statement.
  fields.push_back(ButtonField("run_query", "Run Query", kQueryGroup, "Runs the statement; only SELECT is allowed",
                               !view.statement.empty()));
  fields.push_back(MakePanelField("statement", "SQL Statement", kQueryGroup, FieldKind::kText, view.statement,
                                  "The statement to run; it may be edited before running"));
  fields.push_back(ChoiceField("query_file", "Query File", kFilesGroup, view.query_files, view.query_file,
                               "Choose a query", "The query files of the Database folder"));
  fields.push_back(ButtonField("load_query", "Load Query", kFilesGroup, "Reads the chosen query file's conditions",
                               !view.query_file.empty()));
  PanelField save = ButtonField("save_query", "Save Query...", kFilesGroup, "Writes the conditions to a query file",
                                !view.rows.empty());
  // The prompt asks for a file name before the save happens.
  save.prompt = "Save the query as";
  fields.push_back(save);
}

void AddResultFields(std::vector<PanelField>& fields, const MinerView& view) {
  if (!view.message.empty()) {
    fields.push_back(MakePanelField("message", "Query", kResultsGroup, FieldKind::kNotice, view.message));
  }
  fields.push_back(ButtonField("export_csv", "Export CSV", kResultsGroup, "Writes query_report.csv and opens it",
                               !view.columns.empty()));
  fields.push_back(ButtonField("export_xml", "Export XML", kResultsGroup, "Writes query_report.xml and opens it",
                               !view.columns.empty()));
  // One row gives "1 Row", none gives "0 Rows", and 750 gives "750 Rows (the first 500 shown)".
  std::string caption = std::to_string(view.results.size()) + (view.results.size() == 1 ? " Row" : " Rows");
  if (view.results.size() > kShownRows) caption += " (the first " + std::to_string(kShownRows) + " shown)";
  PanelField table = MakePanelField("results", caption, kResultsGroup, FieldKind::kTable);
  // Without result columns, the table gets a single "Result" heading.
  table.columns = view.columns.empty() ? std::vector<std::string>{"Result"} : view.columns;
  for (size_t i = 0; i < view.results.size() && i < kShownRows; ++i) table.rows.push_back(view.results[i]);
  fields.push_back(table);
}

}  // namespace

const std::vector<std::string>& MinerGroups() {
  // Choice stores positions in these lists, so changing their order changes what a stored value
  // selects.
  static const std::vector<std::string> groups = {"QRY1", "QRY2", "QRY3", "QRY4", "QRY5"};
  return groups;
}

const std::vector<std::string>& MinerConnectors() {
  static const std::vector<std::string> connectors = {"AND", "OR"};
  return connectors;
}

const std::vector<std::string>& MinerOperators() {
  static const std::vector<std::string> operators = {"=", "<>", "<", ">", "<=", ">=", "LIKE"};
  return operators;
}

std::vector<PanelField> MinerFields(const MinerView& view) {
  std::vector<PanelField> fields;
  // The order of these calls sets the panel's order: conditions, then statement and files, then
  // results.
  AddConditionFields(fields, view);
  AddQueryFields(fields, view);
  AddResultFields(fields, view);
  return fields;
}
