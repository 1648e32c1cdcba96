// UploadSystem: every mapped table's rows of a system, each by the update policy.
#include "database/upload_rows.h"
#include "database/write_entry.h"
#include "foundation/log.h"

namespace {

// A connection failure is retried later, so it outranks a query failure.
int Severity(DbStatus s) {
  // Ranks failures: a connection error is 2, a query error is 1, anything else is 0.
  switch (s) {
    case DbStatus::kConnectionError: return 2;
    case DbStatus::kQueryError: return 1;
    default: return 0;
  }
}

}  // namespace

// Every row is attempted even after a failure. The result is the most severe status seen, and
// message holds the first failure's text. Example: a query error followed by a connection error
// returns the connection error with the query error's message.
DbStatus UploadSystem(const DatabaseModel& model, const report_system_struct& sys, const report_device_struct* dev,
                      std::string& message) {
  WriteLogF(0, "      rs %p, rd %p (%zu) --- numupdateme %d %p, dev %p --- DB_TableCount %zu\n",
            static_cast<const void*>(&sys), static_cast<const void*>(dev), sys.devices.size(), dev == nullptr ? 0 : 1,
            static_cast<const void*>(dev), static_cast<const void*>(dev), model.tables.size());
  message.clear();
  // JSON profiles and empty models stop before any row with a query error. UploadSystemOrDefer
  // then records them as unprocessed instead of queueing them.
  if (KindOf(model.profile) == DbKind::kJson) {
    message = "a JSON web API profile takes no SQL rows";
    WriteLogF(0, "UploadSystem: %s\n", message.c_str());
    return DbStatus::kQueryError;
  }
  if (model.tables.empty()) {
    WriteLog("\n\nNO DATABASE TABLES MAPPED!!\n\n", 0);
    message = "no database tables mapped";
    return DbStatus::kQueryError;
  }
  DbStatus worst = DbStatus::kOk;
  for (const UploadRow& r : UploadRows(model, sys, dev)) {
    WriteEntryResult written = ZPX_DB_WriteEntry(model, r.table, r.row, r.nth, kWriteLookUpAndWrite);
    if (written.status == DbStatus::kOk) continue;
    if (message.empty()) message = written.message;
    if (Severity(written.status) > Severity(worst)) worst = written.status;
  }
  return worst;
}
