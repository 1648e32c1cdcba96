/*
 * Runs a data-miner statement on the active database profile. It refuses the statement unless
 * CheckMinerQuery passes, then connects and strips trailing blanks and one ';'. It runs the
 * statement and, on success, fills `columns` from the select list, sized to the first row.
 */
#include "database/active_database.h"
#include "database/data_miner.h"
#include "database/miner_columns.h"

DbResult RunMinerQuery(const std::string& sql, std::vector<std::string>& columns) {
  DbResult result;
  // Cleared first, so every failure returns with no column names.
  columns.clear();
  std::string refused = CheckMinerQuery(sql);
  if (!refused.empty()) {
    result.status = DbStatus::kQueryError;
    result.message = refused;
    return result;
  }
  std::shared_ptr<const DatabaseModel> model = ActiveDatabase();
  if (!model) {
    result.status = DbStatus::kConnectionError;
    result.message = "No database profile loaded";
    return result;
  }
  std::unique_ptr<DbConnection> db = ZPX_DB_Init(model->profile, "Data Miner", result);
  // The connection failure is returned as ZPX_DB_Init left it in `result`.
  if (!db) return result;
  // The one trailing ';' the guard allows is the operator's habit, not part of the statement.
  std::string statement = sql.substr(0, sql.find_last_not_of(" \t\r\n") + 1);
  // "SELECT * FROM t ;\n" becomes "SELECT * FROM t " here. The guard has already refused blank
  // statements, so the cut never empties it.
  if (!statement.empty() && statement.back() == ';') statement.pop_back();
  result = db->Run(SqlStatement{statement, {}});
  if (result.status == DbStatus::kOk) {
    // With no rows there is no width, and npos keeps the names the list gives.
    columns = SelectColumnNames(statement, *db, result.rows.empty() ? std::string::npos : result.rows.front().size());
  }
  return result;
}
