#include "database/database_metrics.h"
#include "database/remote_query_steps.h"
#include "database/remote_statement_text.h"
#include "foundation/log.h"

namespace {

// Whether the group writes a new row (rather than updating the one found).
bool NeedsNewRow(const DatabaseModel& model, const LookupAnswer& found, int columns) {
  if (found.row_id.empty() || found.row_id[0] == 'r') return true;
  // "Never Update" completes an unfinished (PARTIAL) row only.
  return model.profile.overwrite_days == kPolicyNeverUpdate && columns == 2 && !found.second.empty() &&
         found.second.find("PARTIAL") == std::string::npos;
}

void NoteFailure(std::string& message, const std::string& text) {
  if (message.empty()) message = text;
}

// A group that can never be written goes to the error file with its buffer. Its row counts
// as failed when the buffer is done with, not on each replay after a lost connection.
void RefuseGroup(std::string& message, const std::string& line, int& worst, int& refused) {
  WriteLog(line, 0);
  NoteFailure(message, line);
  ++refused;
  worst = WorseStatus(worst, 2);
}

}  // namespace

int ProcessVersion2Buffer(const DatabaseModel& model, const RemoteBuffer& buffer, std::string& message,
                          const BufferConnector& connect) {
  WriteLog("process New Database code!\n", 0);
  DbResult failure;
  std::unique_ptr<DbConnection> db = connect(model.profile, "ZPX_ProcessRemoteQuery_2", failure);
  if (!db) {
    WriteLog("ZPX_ProcessRemoteQuery_2: Connect problem\n", 0);
    message = failure.message;
    return 1;
  }
  int worst = 0;
  int refused = 0;
  for (size_t i = 0; i < buffer.tables.size(); ++i) {
    const RemoteTableStatements& group = buffer.tables[i];
    if (group.lookup.find("recid") == std::string::npos) {
      RefuseGroup(message, FormatText("** Badly formed recid_query for item %d **\n", static_cast<int>(i)), worst,
                  refused);
      continue;
    }
    int columns = LookupColumnCount(group.lookup);
    LookupAnswer found = RunLookup(*db, SqlStatement{group.lookup, {}}, LookupRowNumber(group.lookup));
    if (found.status == DbStatus::kConnectionError) {
      message = found.message;
      return 1;
    }
    // A failed look-up (a table without recid, a dialect that lacks the row limit) leaves no
    // row id: the group is written as a new row.
    std::string sql;
    if (NeedsNewRow(model, found, columns)) {
      sql = group.insert;
    } else if (IsPlainRowId(found.row_id)) {
      sql = FillRowIdPlaceholder(group.update, found.row_id);
    } else {
      RefuseGroup(message, FormatText("Row id '%s' of item %d refused\n", found.row_id.c_str(), static_cast<int>(i)),
                  worst, refused);
      continue;
    }
    WriteLog(sql + "\n", 0);
    DbResult result = RunBufferRow(*db, sql);
    if (result.status == DbStatus::kConnectionError) {
      message = result.message;
      return 1;
    }
    if (result.status == DbStatus::kQueryError) {
      NoteFailure(message, result.message);
      worst = WorseStatus(worst, 2);
    }
  }
  for (int i = 0; i < refused; ++i) CountDatabaseUpload(false);
  return worst;
}
