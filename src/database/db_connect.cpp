// ZPX_DB_Init: the connector the profile's kind calls for.
#include "database/db_backend.h"
#include "database/mysql_connection.h"
#include "database/odbc_connection.h"
#include "foundation/log.h"

// Chooses the connector by KindOf(profile). A JSON profile gets a query-error failure instead of a
// connection, and only that path reaches the closing log line, because the other two cases return
// directly.
std::unique_ptr<DbConnection> ZPX_DB_Init(const DatabaseProfile& profile, const std::string& caller,
                                          DbResult& failure) {
  WriteLogF(1, "ZPX_DB_Init: %s\n", caller.c_str());
  switch (KindOf(profile)) {
    case DbKind::kMySql:
      return ConnectMySql(profile, caller, failure);
    case DbKind::kSqlServer:
      return ConnectOdbc(profile, caller, failure);
    case DbKind::kJson:
      failure = {DbStatus::kQueryError, 0, "a JSON web API profile has no database connection", {}};
      break;
  }
  WriteLogF(1, "%s -> %s\n", caller.c_str(), failure.message.c_str());
  return nullptr;
}
