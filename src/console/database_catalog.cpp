/*
 * Keeps one snapshot of tables, chosen table, columns and last error, guarded by `mutex_`. Each
 * read takes a number from `asked_` under the lock, talks to the database unlocked, and applies
 * its result only if no read or clear was started after it. `Get` hands out a copy.
 */
#include "console/database_catalog.h"

#include <algorithm>

bool DatabaseCatalog::ReadTables(const DatabaseProfile& profile, const std::string& caller) {
  uint64_t ask = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // This read's number; any later read or `Clear` raises `asked_`, which marks this one as
    // stale.
    ask = ++asked_;
  }
  DbResult failure;
  std::unique_ptr<DbConnection> db = ZPX_DB_Init(profile, caller, failure);
  std::vector<std::string> tables;
  if (db) tables = db->Tables();
  std::lock_guard<std::mutex> lock(mutex_);
  // A stale result is discarded. The return value still tells whether the connection worked.
  if (ask != asked_) return db != nullptr;
  if (!db) {
    // On a failed connection the whole snapshot is emptied apart from the error message.
    shown_ = {};
    shown_.message = "The database could not be reached: " + failure.message;
    return false;
  }
  shown_.tables = std::move(tables);
  shown_.message.clear();
  // A chosen table missing from the new list is dropped together with its columns.
  if (std::find(shown_.tables.begin(), shown_.tables.end(), shown_.table) == shown_.tables.end()) {
    shown_.table.clear();
    shown_.columns.clear();
  }
  return true;
}

bool DatabaseCatalog::ReadColumns(const DatabaseProfile& profile, const std::string& table, const std::string& caller) {
  uint64_t ask = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ask = ++asked_;
    // The new table is shown at once with no columns, so old columns are never shown under the new
    // name while the read runs.
    shown_.table = table;
    shown_.columns.clear();
  }
  DbResult failure;
  std::unique_ptr<DbConnection> db = ZPX_DB_Init(profile, caller, failure);
  std::vector<DbColumnInfo> columns;
  if (db) columns = db->Columns(table);
  std::lock_guard<std::mutex> lock(mutex_);
  if (ask != asked_) return db != nullptr;
  if (!db) {
    // On failure the table stays chosen with no columns.
    shown_.message = "The database could not be reached: " + failure.message;
    return false;
  }
  shown_.columns = std::move(columns);
  shown_.message.clear();
  return true;
}

DatabaseCatalog::Snapshot DatabaseCatalog::Get() {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

void DatabaseCatalog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Raising the counter makes reads still running discard their results.
  ++asked_;
  shown_ = {};
}
