// UploadSystem: every mapped table's rows of a system, each by the update policy.
#include "database/upload_rows.h"
#include "database/write_entry.h"
#include "foundation/log.h"

namespace {

// A connection failure is retried later, so it outranks a query failure.
int Severity(DbStatus s) {
  switch (s) {
    case DbStatus::kConnectionError: return 2;
    case DbStatus::kQueryError: return 1;
    default: return 0;
  }
}

}  // namespace

namespace {

// Why the system cannot be written to this profile at all; empty when it can.
std::string Unwritable(const DatabaseModel& model) {
  if (KindOf(model.profile) == DbKind::kJson) {
    WriteLog("UploadSystem: a JSON web API profile takes no SQL rows\n", 0);
    return "a JSON web API profile takes no SQL rows";
  }
  if (model.tables.empty()) {
    WriteLog("\n\nNO DATABASE TABLES MAPPED!!\n\n", 0);
    return "no database tables mapped";
  }
  return {};
}

void LogUpload(const DatabaseModel& model, const report_system_struct& sys, const report_device_struct* dev) {
  WriteLogF(0, "      rs %p, rd %p (%zu) --- numupdateme %d %p, dev %p --- DB_TableCount %zu\n",
            static_cast<const void*>(&sys), static_cast<const void*>(dev), sys.devices.size(), dev == nullptr ? 0 : 1,
            static_cast<const void*>(dev), static_cast<const void*>(dev), model.tables.size());
}

}  // namespace

DbStatus UploadSystem(const DatabaseModel& model, const report_system_struct& sys, const report_device_struct* dev,
                      std::string& message) {
  LogUpload(model, sys, dev);
  message = Unwritable(model);
  if (!message.empty()) return DbStatus::kQueryError;
  DbResult failure;
  std::unique_ptr<DbConnection> db = ZPX_DB_Init(model.profile, "ZPX_DB_WriteEntry", failure);
  if (db == nullptr) {
    message = failure.message;
    return DbStatus::kConnectionError;
  }
  return UploadSystem(model, sys, dev, message, *db);
}

DbStatus UploadSystem(const DatabaseModel& model, const report_system_struct& sys, const report_device_struct* dev,
                      std::string& message, DbConnection& db) {
  message = Unwritable(model);
  if (!message.empty()) return DbStatus::kQueryError;
  DbStatus worst = DbStatus::kOk;
  for (const UploadRow& r : UploadRows(model, sys, dev)) {
    WriteEntryResult written = ZPX_DB_WriteEntry(model, r.table, r.row, r.nth, kWriteLookUpAndWrite, db);
    if (written.status == DbStatus::kOk) continue;
    if (message.empty()) message = written.message;
    if (Severity(written.status) > Severity(worst)) worst = written.status;
  }
  return worst;
}
