// ZPX_DB_Init: the connector the profile's kind calls for.
#include "database/db_backend.h"
#include "database/mysql_connection.h"
#include "foundation/log.h"

std::unique_ptr<DbConnection> ZPX_DB_Init(const DatabaseProfile& profile, const std::string& caller,
                                          DbResult& failure) {
  WriteLogF(1, "ZPX_DB_Init: %s\n", caller.c_str());
  switch (KindOf(profile)) {
    case DbKind::kMySql:
      return ConnectMySql(profile, caller, failure);
    case DbKind::kSqlServer:
      failure = {DbStatus::kConnectionError, 0, "SQL Server connections are not available yet", {}};
      break;
    case DbKind::kJson:
      failure = {DbStatus::kQueryError, 0, "a JSON web API profile has no database connection", {}};
      break;
  }
  WriteLogF(1, "%s -> %s\n", caller.c_str(), failure.message.c_str());
  return nullptr;
}
