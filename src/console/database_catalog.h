// The tables of a database and the columns of one chosen table, read from the database only
// when the operator asks, and kept for the panel to show. The reads run without any lock
// held; a read that ends after a newer one was asked for is dropped.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "database/db_backend.h"

class DatabaseCatalog {
 public:
  struct Snapshot {
    std::vector<std::string> tables;
    std::string table;  // the table whose columns are listed, "" for none
    std::vector<DbColumnInfo> columns;
    std::string message;  // why the last read failed, "" when it did not
  };

  // Connects with `profile` and reads its tables; the chosen table is kept when still there.
  // False (with the message kept) when the database could not be reached.
  bool ReadTables(const DatabaseProfile& profile, const std::string& caller);
  // Chooses `table` and reads its columns.
  bool ReadColumns(const DatabaseProfile& profile, const std::string& table, const std::string& caller);
  Snapshot Get();
  void Clear();

 private:
  std::mutex mutex_;
  Snapshot shown_;
  uint64_t asked_ = 0;
};
