/*
 * Runs one client-written statement on the profile it names, over a fresh connection, and turns
 * the first row into the text answer.
 */
#include "database/remote_query.h"
#include "database/remote_query_steps.h"

std::string RunRemoteStatement(const std::string& profile, const std::string& sql, bool want_row, int& status,
                               std::string& message) {
  std::shared_ptr<const DatabaseModel> model = RemoteProfileModel(profile, message);
  // A refused or unloadable profile reports status 2, the query-error code, with the reason
  // already in message.
  if (!model) {
    status = static_cast<int>(DbStatus::kQueryError);
    return {};
  }
  DbResult failure;
  std::unique_ptr<DbConnection> db = ZPX_DB_Init(model->profile, "Send Query", failure);
  if (!db) {
    status = static_cast<int>(DbStatus::kConnectionError);
    message = failure.message;
    return {};
  }
  // The client's statement runs as the client wrote it.
  LookupAnswer answer = RunLookup(*db, SqlStatement{sql, {}}, 1);
  status = static_cast<int>(answer.status);
  message = answer.message;
  if (!want_row) return {};
  if (answer.no_recid) return "no_recid";
  // Example: row ("17","ABC") gives "17 ABC"; a one-column row ("17") gives "17".
  if (answer.second.empty()) return answer.row_id;
  return answer.row_id + " " + answer.second;
}
