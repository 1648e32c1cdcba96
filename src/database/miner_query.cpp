#include "database/data_miner.h"

namespace {

constexpr int kGroups = 5;

// "%s %s %s": the column (the panel shows it with " (type)"), the operator, the value; a
// value with a wildcard needs LIKE whatever operator was picked.
std::string Condition(const QueryRow& row) {
  std::string field = row.field.substr(0, row.field.find(" ("));
  std::string op = row.value.find('%') != std::string::npos ? "LIKE" : row.op;
  return field + " " + op + " " + row.value;
}

}  // namespace

std::string FormatQueryRow(const QueryRow& row) {
  return row.group + "," + row.connector + "," + row.table + "," + row.field + "," + row.op + "," + row.value;
}

bool ParseQueryRow(const std::string& text, QueryRow& row) {
  std::string* parts[] = {&row.group, &row.connector, &row.table, &row.field, &row.op};
  size_t from = 0;
  for (std::string* part : parts) {
    size_t comma = text.find(',', from);
    if (comma == std::string::npos) return false;
    *part = text.substr(from, comma - from);
    from = comma + 1;
  }
  // The value is the rest: it may hold commas itself.
  row.value = text.substr(from);
  return true;
}

std::string BuildMinerQuery(const std::vector<QueryRow>& rows) {
  std::string where;
  for (int group = 1; group <= kGroups; ++group) {
    std::string name = "QRY" + std::to_string(group);
    std::string conditions;
    for (const QueryRow& row : rows) {
      if (row.group != name) continue;
      if (!conditions.empty()) conditions += " " + (row.connector.empty() ? std::string("AND") : row.connector) + " ";
      conditions += Condition(row);
    }
    if (conditions.empty()) continue;
    if (!where.empty()) where += " AND ";
    where += "( " + conditions + " )";
  }
  std::string sql = "SELECT * from " + (rows.empty() ? std::string() : rows.front().table);
  return where.empty() ? sql : sql + " WHERE " + where;
}
