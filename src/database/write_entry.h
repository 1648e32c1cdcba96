// Writing rows: one table's row by the profile's update policy (ZPX_DB_WriteEntry), a whole
// system with its devices and components (UploadSystem), and the hash columns.
#pragma once

#include <string>

#include "database/db_backend.h"
#include "database/sql_values.h"
#include "database/table_model.h"

// Modes of ZPX_DB_WriteEntry.
enum WriteMode {
  kWriteLookUpAndWrite = 0,
  kWriteDecideOnly = 1,    // 1 and 2: only tell whether an update would happen
  kWriteDecideOnly2 = 2,
  kWriteBuildNew = 3,      // the INSERT, no look-up
  kWriteBuildUpdate = 4,   // the UPDATE with the row-id placeholder
};

struct WriteEntryResult {
  DbStatus status = DbStatus::kOk;
  bool update = false;    // an existing row is (or would be) updated
  std::string statement;  // the statement built (rendered), for the build-only modes
  std::string message;    // the failure's text
};

// kWriteLookUpAndWrite counts the row once in the database uploads figure (done or failed;
// a row skipped for want of its key value not at all).
WriteEntryResult ZPX_DB_WriteEntry(const DatabaseModel& model, int table, const RowContext& row, int nth, int mode);
// The same on a connection the caller holds open (one per system or per export run), which
// saves a log-in per row.
WriteEntryResult ZPX_DB_WriteEntry(const DatabaseModel& model, int table, const RowContext& row, int nth, int mode,
                                   DbConnection& db);

// Writes every mapped table for a system: SYSTEM tables once, DRIVE tables once per device
// (only `dev` when given), CPU/MEMORY/BATTERY/COMPONENT tables once per such component.
// Returns the worst status of the writes; `message` holds the first failure's text. The JSON
// kind is not sent by this path: it fails with a message saying so.
DbStatus UploadSystem(const DatabaseModel& model, const report_system_struct& sys, const report_device_struct* dev,
                      std::string& message);
// The same on the caller's open connection; the first overload opens one for the system.
DbStatus UploadSystem(const DatabaseModel& model, const report_system_struct& sys, const report_device_struct* dev,
                      std::string& message, DbConnection& db);

// Adds HASH VARCHAR(64) and HASH_KEY VARCHAR(32) to `table`; a column already there counts
// as added. True when both exist afterwards.
bool ZPX_SQL_AddHashField(const DatabaseProfile& profile, const std::string& table);
