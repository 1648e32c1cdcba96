/*
 * Keeps one Data Miner window whose state sits behind `mutex_`; `Command` routes "set" keys to
 * `Set` and "run" buttons to `Run`. `Set` edits the draft condition, the chosen row, the statement
 * text and the chosen query file, mostly by reading `value` as a position in a list. `Run` moves
 * the draft into the condition rows, builds the statement from them, saves and loads query files,
 * runs the statement and exports its results. Catalog reads, the query itself and report writing
 * happen with `mutex_` released. `Fields` copies the state and adds the catalog and the query
 * files on disk before drawing.
 */
#include "console/data_miner_window.h"

#include <memory>

#include "console/database_editor.h"
#include "console/reporting_fields.h"
#include "database/active_database.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

// Passed to every catalog read this window starts, as the caller name for the connection.
constexpr const char* kCaller = "Data Miner";
constexpr const char* kQueryExtension = ".qry";

// Lists the database folder in sorted order and keeps names ending in ".qry" in any letter case.
// The length test drops a bare ".qry" (4 characters) but keeps "a.qry" (5).
std::vector<std::string> QueryFiles() {
  std::vector<std::string> files;
  for (const std::string& name : fs::ListSorted(DatabaseFolderPath())) {
    if (name.size() > 4 && fs::EndsWithIgnoreCase(name, kQueryExtension)) files.push_back(name);
  }
  return files;
}

// The profile the queries run on; false when none is in force.
bool ProfileInForce(DatabaseProfile& profile) {
  std::shared_ptr<const DatabaseModel> model = ActiveDatabase();
  if (!model) return false;
  profile = model->profile;
  return true;
}

// Reads `value` as a position bounded by the last index of `entries` and stores that entry in
// `out`. When parsing refuses, `out` is left as it was.
bool ChooseEntry(const std::vector<std::string>& entries, const std::string& value, std::string& out) {
  int at = 0;
  if (!ParseCount(value, static_cast<int>(entries.size()) - 1, at)) return false;
  out = entries[at];
  return true;
}

}  // namespace

// A function-local static, so the whole process shares one window, built on first use.
DataMinerWindow& GetDataMinerWindow() {
  static DataMinerWindow window;
  return window;
}

// The catalog is cleared outside the window lock because it has its own mutex. Its `Clear` also
// makes any read still running be dropped.
void DataMinerWindow::Reset() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = {};
  }
  catalog_.Clear();
}

// The state is copied under the lock so drawing does not hold it. The query files are listed from
// disk again on every call.
std::vector<PanelField> DataMinerWindow::Fields() {
  MinerView view;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    view = state_;
  }
  view.catalog = catalog_.Get();
  view.query_files = QueryFiles();
  return MinerFields(view);
}

std::string DataMinerWindow::Command(const std::string& command, const PanelArgs& args) {
  if (command == "set") return Set(PanelArg(args, "key"), PanelArg(args, "value"));
  if (command == "run") return Run(PanelArg(args, "button"), PanelArg(args, "argument"));
  return "unknown command " + command;
}

// The catalog snapshot is taken before the lock, because `qry_table` below has to reach the
// database with `mutex_` released.
std::string DataMinerWindow::Set(const std::string& key, const std::string& value) {
  const DatabaseCatalog::Snapshot catalog = catalog_.Get();
  if (key == "qry_table") {
    std::string current, table;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current = state_.draft.table;
    }
    // The current table is read under the lock, and the lock is dropped again before the column
    // read.
    if (!ChosenEntry(catalog.tables, current, "Choose a table", value, table)) return "no such table";
    DatabaseProfile profile;
    // Columns are read only for a real table and only when a profile is in force.
    if (!table.empty() && ProfileInForce(profile)) catalog_.ReadColumns(profile, table, kCaller);
    std::lock_guard<std::mutex> lock(mutex_);
    state_.draft.table = table;
    // The field named a column of the previous table, so it is cleared.
    state_.draft.field.clear();
    return {};
  }
  // Every key below changes only window state, so one lock covers it.
  std::lock_guard<std::mutex> lock(mutex_);
  QueryRow& d = state_.draft;
  if (key == "qry_group") return ChooseEntry(MinerGroups(), value, d.group) ? "" : "no such group";
  if (key == "qry_connector") return ChooseEntry(MinerConnectors(), value, d.connector) ? "" : "AND or OR";
  if (key == "qry_operator") return ChooseEntry(MinerOperators(), value, d.op) ? "" : "no such operator";
  if (key == "qry_field") {
    std::vector<std::string> columns;
    // Field names come from the snapshot taken at entry, that is, the columns of the last table
    // whose read finished.
    for (const DbColumnInfo& c : catalog.columns) columns.push_back(c.name);
    return ChosenEntry(columns, d.field, "Choose a field", value, d.field) ? "" : "no such field";
  }
  if (key == "qry_value") {
    // A query file holds each condition as one quoted line of comma-separated parts.
    if (!QuotableText(value) || value.find(',') != std::string::npos) {
      return "A condition's value cannot hold a comma, a double quote (\") or a line break.";
    }
    d.value = value;
    return {};
  }
  // Chooses an existing condition row by position, from 0 up to the number of rows minus one.
  if (key == "conditions") {
    int at = 0;
    if (!ParseCount(value, static_cast<int>(state_.rows.size()) - 1, at)) return "no such condition";
    state_.chosen = at;
    return {};
  }
  if (key == "statement") {
    state_.statement = value;
    return {};
  }
  // The file is chosen among the ".qry" files on disk at this moment.
  if (key == "query_file") {
    return ChosenEntry(QueryFiles(), state_.query_file, "Choose a query", value, state_.query_file) ? ""
                                                                                                   : "no such query";
  }
  return "unknown field " + key;
}

// These first three buttons are handled before `mutex_` is taken. `RunQuery` and `Export` lock it
// themselves, and `std::mutex` cannot be locked twice by one thread, and the table read has to run
// unlocked.
std::string DataMinerWindow::Run(const std::string& button, const std::string& argument) {
  if (button == "read_tables") {
    DatabaseProfile profile;
    // `ShowRefusal` shows a notice and returns "", so the command itself reports no error.
    if (!ProfileInForce(profile)) return ShowRefusal({kDataMinerName, "No database profile is loaded."});
    catalog_.ReadTables(profile, kCaller);
    return {};
  }
  if (button == "run_query") return RunQuery();
  if (button == "export_csv" || button == "export_xml") return Export(button == "export_xml");
  std::lock_guard<std::mutex> lock(mutex_);
  if (button == "add_condition") {
    if (state_.draft.table.empty() || state_.draft.field.empty()) {
      return ShowRefusal({"No Selection Made", "You must first select a table and a field for the condition."});
    }
    // The new row becomes the chosen one: with 2 rows already, `chosen` becomes 2.
    state_.rows.push_back(state_.draft);
    state_.chosen = static_cast<int>(state_.rows.size()) - 1;
    return {};
  }
  if (button == "delete_condition") {
    // `chosen` is -1 when no row is chosen. It is reset to -1 after each erase so it never points
    // at a row that has shifted.
    if (state_.chosen < 0 || state_.chosen >= static_cast<int>(state_.rows.size())) {
      return ShowRefusal({"No Selection Made", "You must first select a condition to delete."});
    }
    state_.rows.erase(state_.rows.begin() + state_.chosen);
    state_.chosen = -1;
    return {};
  }
  if (button == "clear_conditions") {
    state_.rows.clear();
    state_.chosen = -1;
    return {};
  }
  if (button == "build") {
    // Overwrites the statement, which also discards any hand edits to it.
    state_.statement = BuildMinerQuery(state_.rows);
    return {};
  }
  if (button == "save_query") {
    if (!PlainFileName(argument)) return "A query name is a plain file name without quotes.";
    const std::string name = WithExtension(argument, kQueryExtension);
    // Only the condition rows are written, not the statement text.
    if (!SaveQueryFile(name, state_.rows)) return "The query could not be written to " + name + ".";
    state_.query_file = name;
    state_.message = "Saved " + name;
    return {};
  }
  if (button == "load_query") {
    std::vector<QueryRow> rows;
    // An empty file choice is refused before any read is tried.
    if (state_.query_file.empty() || !LoadQueryFile(state_.query_file, rows)) {
      return "The query file " + state_.query_file + " could not be read.";
    }
    state_.rows = std::move(rows);
    state_.chosen = -1;
    // The statement is rebuilt from the loaded rows, so it always matches them after a load.
    state_.statement = BuildMinerQuery(state_.rows);
    state_.message = "Loaded " + state_.query_file;
    return {};
  }
  return "unknown button " + button;
}

// Copies the statement under the lock, then checks it and runs it unlocked, and takes the lock
// again only to store the outcome.
std::string DataMinerWindow::RunQuery() {
  std::string sql;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sql = state_.statement;
  }
  const std::string refused = CheckMinerQuery(sql);
  if (!refused.empty()) return ShowRefusal({"SQL Command Error", refused});
  if (!ActiveDatabase()) return ShowRefusal({kDataMinerName, "No database profile is loaded."});
  std::vector<std::string> columns;
  DbResult result = RunMinerQuery(sql, columns);
  std::lock_guard<std::mutex> lock(mutex_);
  // On failure the old columns and rows are dropped, so `Export` refuses until a query succeeds.
  if (result.status != DbStatus::kOk) {
    state_.message = (result.status == DbStatus::kConnectionError ? "The database could not be reached: "
                                                                   : "The query failed: ") +
                     result.message;
    state_.columns.clear();
    state_.results.clear();
    return {};
  }
  state_.message.clear();
  state_.columns = std::move(columns);
  state_.results = std::move(result.rows);
  return {};
}

// Builds the report text under the lock and writes it to a fixed file name after releasing it. A
// later export overwrites the earlier file, which is then opened through the console.
std::string DataMinerWindow::Export(bool xml) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empty columns mean no query has succeeded since the last failure or reset.
    if (state_.columns.empty()) return "Run a query first.";
    text = xml ? QueryReportXml(state_.columns, state_.results) : QueryReportCsv(state_.columns, state_.results);
  }
  const std::string name = xml ? "query_report.xml" : "query_report.csv";
  if (!fs::SaveText(fs::Resolve(name), text)) return "The report could not be written to " + name + ".";
  GetConsole().OpenDocument(name);
  return {};
}
