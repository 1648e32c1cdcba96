// Statement texts of the two dialects; every value is a bound parameter.
#include "database/sql_builder.h"

#include "database/hosted_service.h"
#include "database/row_key.h"
#include "database/value_formats.h"
#include "foundation/log.h"

namespace {

// Wraps text as a text-kind bound parameter. Every value in these statements travels as a
// parameter rather than inside the SQL text.
SqlValue Text(const std::string& text) { return SqlValue{SqlValue::kText, text}; }

// Guards the insert and update builders. A model with no tables, a profile with no mappings, or a
// table index outside the tables is logged and makes the builder return an empty statement.
bool CheckTable(const DatabaseModel& model, int table) {
  if (model.tables.empty() || model.profile.mappings.empty()) {
    WriteLog("\n\nNO DATABASE TABLES MAPPED!!\n\n", 0);
    return false;
  }
  if (table < 0 || table >= static_cast<int>(model.tables.size())) {
    WriteLogF(0, "\n\nBAD TABLE INDEX %d\n\n", table);
    return false;
  }
  return true;
}

}  // namespace

// Only SQL Server gets brackets; every other kind gets backticks.
std::string QuoteIdentifier(const std::string& name, DbKind kind) {
  return kind == DbKind::kSqlServer ? "[" + name + "]" : "`" + name + "`";
}

SqlStatement BuildLookup(const LookupRequest& r, DbKind kind) {
  SqlStatement s;
  // The row id column is always fetched first, so it is the first result column. The result and
  // third columns follow only when they are set.
  std::string fetch = r.row_id_column;
  if (!r.result_column.empty()) fetch += "," + QuoteIdentifier(r.result_column, kind);
  if (!r.third_column.empty()) fetch += "," + QuoteIdentifier(r.third_column, kind);
  // Parameters must follow the order of the ? marks in the text: key value first, then the date
  // limit, then the second value. Each of the last two is appended only together with its
  // condition.
  s.params.push_back(Text(r.key_value));
  std::string date_condition, second_condition;
  // A condition is added only when both its column and its value are non-empty. Otherwise its %s
  // expands to nothing.
  if (!r.date_column.empty() && !r.date_limit.empty()) {
    date_condition = "AND " + QuoteIdentifier(r.date_column, kind) + " > ?";
    s.params.push_back(Text(r.date_limit));
  }
  if (!r.second_column.empty() && !r.second_value.empty()) {
    second_condition = "AND " + QuoteIdentifier(r.second_column, kind) + " = ?";
    s.params.push_back(Text(r.second_value));
  }
  std::string key = QuoteIdentifier(r.key_column, kind);
  // Returns the nth newest rows with that key, ordered by row id descending: TOP n on SQL Server,
  // LIMIT n elsewhere. Example: nth 2 returns the two newest rows.
  if (kind == DbKind::kSqlServer) {
    s.sql = FormatText("SELECT TOP %d  %s FROM %s WHERE %s = ? %s %s ORDER BY %s DESC", r.nth, fetch.c_str(),
                       r.table.c_str(), key.c_str(), date_condition.c_str(), second_condition.c_str(),
                       r.row_id_column.c_str());
  } else {
    s.sql = FormatText("SELECT %s FROM `%s` WHERE %s = ? %s %s ORDER BY %s DESC LIMIT %d", fetch.c_str(),
                       r.table.c_str(), key.c_str(), date_condition.c_str(), second_condition.c_str(),
                       r.row_id_column.c_str(), r.nth);
  }
  return s;
}

SqlStatement BuildInsert(const DatabaseModel& model, int table, const RowContext& row) {
  SqlStatement s;
  if (!CheckTable(model, table)) return s;
  DbKind kind = KindOf(model.profile);
  const ModelTable& t = model.tables[table];
  std::string columns, values;
  // Only columns with a mapping (mapping >= 0) are written. Each one adds a quoted name, a ? and
  // its value at the same position.
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (t.columns[i].mapping < 0) continue;
    columns += QuoteIdentifier(t.columns[i].name, kind) + ",";
    values += "?,";
    s.params.push_back(ColumnValue(model, table, static_cast<int>(i), row));
  }
  // With no mapped column the statement is returned fully empty, with no text and no parameters.
  if (columns.empty()) return {};
  // Hosted-service tables that carry a type get two extra values: the type text and today's date,
  // as Created here and as Updated in BuildUpdate.
  if (IsHostedService(model.profile.server) && HostedTableHasType(t.name)) {
    columns += QuoteIdentifier("Type", kind) + "," + QuoteIdentifier("Created", kind) + ",";
    values += "?,?,";
    s.params.push_back(Text(HostedTypeText(t.name, row)));
    s.params.push_back(Text(DbToday()));
  }
  // Drops the comma left after the last column and the last placeholder.
  columns.pop_back();
  values.pop_back();
  const char* format = kind == DbKind::kSqlServer ? "INSERT INTO %s (%s) VALUES (%s)" : "INSERT INTO `%s` (%s) VALUES (%s)";
  s.sql = FormatText(format, t.name.c_str(), columns.c_str(), values.c_str());
  return s;
}

SqlStatement BuildUpdate(const DatabaseModel& model, int table, const RowContext& row, const std::string& row_id) {
  SqlStatement s;
  if (!CheckTable(model, table)) return s;
  DbKind kind = KindOf(model.profile);
  const ModelTable& t = model.tables[table];
  std::string sets;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (t.columns[i].mapping < 0) continue;
    sets += QuoteIdentifier(t.columns[i].name, kind) + " = ?, ";
    s.params.push_back(ColumnValue(model, table, static_cast<int>(i), row));
  }
  if (sets.empty()) return {};
  if (IsHostedService(model.profile.server) && HostedTableHasType(t.name)) {
    sets += QuoteIdentifier("Type", kind) + " = ?, " + QuoteIdentifier("Updated", kind) + " = ?, ";
    s.params.push_back(Text(HostedTypeText(t.name, row)));
    s.params.push_back(Text(DbToday()));
  }
  // Removes the trailing ", ". It is always present here because sets is non-empty.
  sets.resize(sets.size() - 2);
  // The row id is bound last, because the WHERE placeholder comes after every SET placeholder.
  s.params.push_back(Text(row_id));
  s.sql = "UPDATE " + QuoteIdentifier(t.name, kind) + " SET " + sets + " WHERE recid =?";
  return s;
}
