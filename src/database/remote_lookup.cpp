#include <algorithm>

#include "database/remote_query_steps.h"
#include "database/database_metrics.h"
#include "database/remote_statement_text.h"

namespace {

bool ContainsIgnoringCase(const std::string& text, const std::string& word) {
  return FindIgnoringCase(text, word) != std::string::npos;
}

// MySQL and MariaDB: error 1054 "Unknown column 'recid' in 'field list'"; SQL Server:
// "Invalid column name 'recid'".
bool IsUnknownRecid(const DbResult& result) {
  return (result.error_number == 1054 && ContainsIgnoringCase(result.message, "recid")) ||
         ContainsIgnoringCase(result.message, "Unknown column 'recid'") ||
         ContainsIgnoringCase(result.message, "Invalid column name 'recid'");
}

}  // namespace

LookupAnswer RunLookup(DbConnection& db, const SqlStatement& statement, int n) {
  DbResult result = db.Run(statement, static_cast<size_t>(n));
  LookupAnswer answer;
  answer.status = result.status;
  answer.message = result.message;
  if (result.status != DbStatus::kOk) {
    answer.no_recid = IsUnknownRecid(result);
    return answer;
  }
  if (result.rows.size() >= static_cast<size_t>(n) && !result.rows[n - 1].empty()) {
    answer.row_id = result.rows[n - 1][0];
    if (result.rows[n - 1].size() > 1) answer.second = result.rows[n - 1][1];
  }
  return answer;
}

int WorseStatus(int a, int b) {
  if (a == 1 || b == 1) return 1;
  return std::max(a, b);
}

DbResult RunBufferRow(DbConnection& db, const std::string& sql) {
  DbResult result = db.Run(SqlStatement{sql, {}});
  // After a lost connection the whole buffer is tried again: its rows count then.
  if (result.status != DbStatus::kConnectionError) CountDatabaseUpload(result.status == DbStatus::kOk);
  return result;
}
