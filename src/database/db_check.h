// The database check: what the mapped tables lack against current and future needs, as the
// text of "DB_Check.txt" that the panel shows the operator.
#pragma once

#include <string>

#include "database/table_model.h"

constexpr const char* kDatabaseCheckFile = "DB_Check.txt";

struct DatabaseCheck {
  std::string text;  // LF line ends
  bool changes_required = false;  // no tables, no drive table, or a drive table without recid
};

// Builds the check of `model` (null: none loaded) and writes its findings to the server log.
DatabaseCheck CheckDatabase(const DatabaseModel* model);
// CheckDatabase, then "DB_Check.txt" in the working folder replaced (CR LF). False when the
// file could not be written.
bool WriteDatabaseCheck(const DatabaseModel* model, DatabaseCheck& check);
