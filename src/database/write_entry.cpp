// ZPX_DB_WriteEntry: one table's row, inserted or updated by the profile's update policy.
#include "database/write_entry.h"

#include "database/database_metrics.h"
#include "database/sql_builder.h"
#include "database/write_policy.h"
#include "foundation/log.h"

namespace {

// The nth newest row of the look-up: its row id and stored result. A failed look-up (a
// dialect the server does not take, a missing column) leaves the row to be written new.
DbStatus FindLatestEntry(DbConnection& db, const LookupRequest& request, DbKind kind, std::string& row_id,
                         std::string& result, std::string& message) {
  SqlStatement lookup = BuildLookup(request, kind);
  WriteLogF(0, "\nZPX_MYSQL_FindLatestEntry %p : %s\n", static_cast<void*>(&db), RenderStatement(lookup, kind).c_str());
  DbResult found = db.Run(lookup, static_cast<size_t>(request.nth));
  if (found.status == DbStatus::kConnectionError) {
    message = found.message;
    return found.status;
  }
  if (found.status == DbStatus::kOk) {
    WriteLog("ZPX_MYSQL_FindLatestEntry: query succeeded\n", 0);
    if (found.rows.size() >= static_cast<size_t>(request.nth)) {
      const std::vector<std::string>& row = found.rows[request.nth - 1];
      if (!row.empty()) row_id = row[0];
      if (row.size() > 1) result = row[1];
    }
  }
  WriteLog("ZPX_MYSQL_FindLatestEntry done\n", 0);
  return DbStatus::kOk;
}

WriteEntryResult Failed(DbStatus status, const std::string& message) {
  WriteEntryResult r;
  r.status = status;
  r.message = message;
  return r;
}

}  // namespace

namespace {

// Checks that need no connection; false with `r` set when the row is not written.
bool ReadyToWrite(const DatabaseModel& model, int table, const RowContext& row, int nth, LookupRequest& request,
                  WriteEntryResult& r) {
  if (table < 0 || table >= static_cast<int>(model.tables.size())) {
    BuildInsert(model, table, row);  // logs what is wrong with the table index
    r = Failed(DbStatus::kQueryError, "bad table index");
    return false;
  }
  if (!LookupFor(model, table, row, nth, request)) return false;
  if (KindOf(model.profile) == DbKind::kJson) {
    WriteLog("ZPX_DB_WriteEntry: rows of a JSON web API profile are not sent by this path\n", 0);
    r = Failed(DbStatus::kQueryError, "a JSON web API profile takes no SQL rows");
    return false;
  }
  return true;
}

WriteEntryResult WriteOn(DbConnection& db, const DatabaseModel& model, int table, const RowContext& row,
                         const LookupRequest& request, int mode) {
  WriteEntryResult r;
  const DbKind kind = KindOf(model.profile);
  std::string row_id, stored_result;
  DbStatus status = FindLatestEntry(db, request, kind, row_id, stored_result, r.message);
  if (status != DbStatus::kOk) return Failed(status, r.message);
  r.update = UpdateDue(model.profile.overwrite_days, row_id, stored_result);
  WriteLogF(0, "ret = %d, recid = '%s' -> update = %d\n", row_id.empty() ? 0 : 1, row_id.c_str(), r.update ? 1 : 0);
  if (mode == kWriteDecideOnly || mode == kWriteDecideOnly2) return r;
  SqlStatement s = r.update ? BuildUpdate(model, table, row, row_id) : BuildInsert(model, table, row);
  if (s.sql.empty()) return Failed(DbStatus::kQueryError, "no mapped column for this table");
  r.statement = RenderStatement(s, kind);
  WriteLogF(0, "%s\n", r.statement.c_str());
  DbResult done = db.Run(s);
  if (done.status != DbStatus::kOk) return Failed(done.status, done.message);
  return r;
}

WriteEntryResult BuildOnly(const DatabaseModel& model, int table, const RowContext& row, int mode) {
  WriteEntryResult r;
  SqlStatement s =
      mode == kWriteBuildNew ? BuildInsert(model, table, row) : BuildUpdate(model, table, row, kRowIdPlaceholder);
  if (s.sql.empty()) return Failed(DbStatus::kQueryError, "no mapped column for this table");
  r.update = mode == kWriteBuildUpdate;
  r.statement = RenderStatement(s, KindOf(model.profile));
  return r;
}

// The look-up and the write of one row on `held`, or on a connection opened for the row when
// `held` is null. Both back ends come through here.
WriteEntryResult LookUpAndWrite(const DatabaseModel& model, int table, const RowContext& row, int nth, int mode,
                                DbConnection* held) {
  WriteEntryResult r;
  LookupRequest request;
  if (!ReadyToWrite(model, table, row, nth, request, r)) return r;
  std::unique_ptr<DbConnection> own;
  if (held == nullptr) {
    DbResult failure;
    own = ZPX_DB_Init(model.profile, "ZPX_DB_WriteEntry", failure);
    if (own == nullptr) return Failed(DbStatus::kConnectionError, failure.message);
    held = own.get();
  }
  return WriteOn(*held, model, table, row, request, mode);
}

// A row the caller asked to have written counts once: done when its statement ran, failed
// when it could not be written. A row skipped for want of its key value and the decide-only
// modes write nothing and count nothing; nor does a lost connection, whose record waits in
// the deferred queue and counts when it is tried again.
WriteEntryResult Counted(int mode, WriteEntryResult r) {
  if (mode == kWriteDecideOnly || mode == kWriteDecideOnly2 || r.status == DbStatus::kConnectionError) return r;
  if (r.status != DbStatus::kOk) {
    CountDatabaseUpload(false);
  } else if (!r.statement.empty()) {
    CountDatabaseUpload(true);
  }
  return r;
}

}  // namespace

WriteEntryResult ZPX_DB_WriteEntry(const DatabaseModel& model, int table, const RowContext& row, int nth, int mode) {
  if (mode == kWriteBuildNew || mode == kWriteBuildUpdate) return BuildOnly(model, table, row, mode);
  return Counted(mode, LookUpAndWrite(model, table, row, nth, mode, nullptr));
}

WriteEntryResult ZPX_DB_WriteEntry(const DatabaseModel& model, int table, const RowContext& row, int nth, int mode,
                                   DbConnection& db) {
  if (mode == kWriteBuildNew || mode == kWriteBuildUpdate) return BuildOnly(model, table, row, mode);
  return Counted(mode, LookUpAndWrite(model, table, row, nth, mode, &db));
}
