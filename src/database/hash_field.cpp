// ZPX_SQL_AddHashField: the HASH and HASH_KEY columns of certification hashes.
#include "database/sql_builder.h"
#include "database/write_entry.h"
#include "foundation/log.h"

namespace {

// "Duplicate column name" on MySQL and MariaDB; "Column names in each table must be unique"
// on SQL Server.
constexpr unsigned kMySqlDuplicateColumn = 1060;
constexpr unsigned kSqlServerDuplicateColumn = 2705;

}  // namespace

bool ZPX_SQL_AddHashField(const DatabaseProfile& profile, const std::string& table) {
  const DbKind kind = KindOf(profile);
  DbResult failure;
  std::unique_ptr<DbConnection> db = ZPX_DB_Init(profile, "ZPX_SQL_AddHashField", failure);
  if (db == nullptr) {
    if (kind == DbKind::kSqlServer) {
      WriteLogF(0, "ZPX_SQL_AddHashField() : Failed to connect to SQL: Error: %u\n", failure.error_number);
    } else {
      WriteLogF(0, "Failed to connect to MySQL: Error: %s\n", failure.message.c_str());
    }
    return false;
  }
  bool added = true;
  for (const char* column : {"HASH VARCHAR(64)", "HASH_KEY VARCHAR(32)"}) {
    SqlStatement alter{"ALTER TABLE " + QuoteIdentifier(table, kind) + " ADD " + column, {}};
    WriteLogF(0, "%s\n", alter.sql.c_str());
    DbResult r = db->Run(alter);
    if (r.status == DbStatus::kOk || r.error_number == kMySqlDuplicateColumn ||
        r.error_number == kSqlServerDuplicateColumn) {
      continue;
    }
    added = false;
  }
  return added;
}
