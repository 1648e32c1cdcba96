/*
 * Opens a SQL Server session over ODBC and wraps it as a DbConnection. ConnectOdbc allocates an
 * ODBC 3 environment and a connection handle, sets a login timeout, and logs in. For a local
 * database file it logs in by connection string, otherwise by data source name, user and password.
 * On failure it frees what it allocated and returns null with failure filled in. The
 * OdbcConnection it returns owns both handles and runs statements and catalog calls through the
 * statement helpers, tagging logs with the caller's name.
 */
#include "database/odbc_connection.h"

#include <sql.h>
#include <sqlext.h>

#include "database/odbc_connect_string.h"
#include "database/odbc_diagnostics.h"
#include "database/odbc_statement.h"
#include "database/odbc_text.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"

namespace {

class OdbcConnection : public DbConnection {
 public:
  OdbcConnection(SQLHENV environment, SQLHDBC connection, std::string caller)
      : environment_(environment), connection_(connection), caller_(std::move(caller)) {}
  // Disconnects first, then frees the connection before the environment it was allocated from.
  ~OdbcConnection() override {
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
  }

  DbResult Run(const SqlStatement& statement, size_t max_rows) override {
    return RunOdbcStatement(connection_, caller_, statement, max_rows);
  }

  std::vector<std::string> Tables() override {
    OdbcText kinds = ToOdbcText("TABLE");
    DbResult result = RunOdbcCatalog(connection_, caller_, [&](SQLHSTMT statement) {
      return SQLTablesW(statement, nullptr, 0, nullptr, 0, nullptr, 0, kinds.data(), SQL_NTS);
    });
    std::vector<std::string> tables;
    for (auto& row : result.rows) {
      // Column index 2 of the SQLTables result is TABLE_NAME. Shorter rows are skipped.
      if (row.size() > 2) tables.push_back(row[2]);
    }
    return tables;
  }

  std::vector<DbColumnInfo> Columns(const std::string& table) override {
    OdbcText name = ToOdbcText(table);
    DbResult result = RunOdbcCatalog(connection_, caller_, [&](SQLHSTMT statement) {
      return SQLColumnsW(statement, nullptr, 0, nullptr, 0, name.data(), static_cast<SQLSMALLINT>(name.size()),
                         nullptr, 0);
    });
    std::vector<DbColumnInfo> columns;
    for (auto& row : result.rows) {
      // TABLE_NAME, COLUMN_NAME, TYPE_NAME and COLUMN_SIZE. The name was taken as a pattern,
      // in which '_' matches any character: only the table itself counts.
      if (row.size() < 7 || row[2] != table) continue;
      // Example: TYPE_NAME NVARCHAR with COLUMN_SIZE 50 gives "nvarchar(50)", while int stays
      // "int" with no size.
      std::string type = LowerCase(row[5]);
      if (type.find("char") != std::string::npos || type.find("binary") != std::string::npos) {
        type += "(" + row[6] + ")";
      }
      columns.push_back({row[3], type});
    }
    return columns;
  }

 private:
  SQLHENV environment_;
  SQLHDBC connection_;
  std::string caller_;
};

SQLRETURN Login(SQLHDBC connection, const DatabaseProfile& profile) {
  if (profile.local_file != 0) {
    OdbcText text = ToOdbcText(OdbcLocalFileConnectString(profile));
    // Receives the completed connection string, which is not used further.
    SQLWCHAR completed[1024];
    SQLSMALLINT length = 0;
    return SQLDriverConnectW(connection, nullptr, text.data(), static_cast<SQLSMALLINT>(text.size()), completed,
                             1024, &length, SQL_DRIVER_NOPROMPT);
  }
  OdbcText source = ToOdbcText(profile.server), user = ToOdbcText(profile.user),
           password = ToOdbcText(profile.password);
  // Without a local file, the profile's server is passed as the data source name.
  return SQLConnectW(connection, source.data(), static_cast<SQLSMALLINT>(source.size()), user.data(),
                     static_cast<SQLSMALLINT>(user.size()), password.data(), static_cast<SQLSMALLINT>(password.size()));
}

}  // namespace

std::unique_ptr<DbConnection> ConnectOdbc(const DatabaseProfile& profile, const std::string& caller,
                                          DbResult& failure) {
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC connection = SQL_NULL_HDBC;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  if (SQL_SUCCEEDED(rc)) {
    rc = SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  if (SQL_SUCCEEDED(rc)) rc = SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
  if (!SQL_SUCCEEDED(rc)) {
    // If the environment itself was never allocated, there is no handle to ask for diagnostics, so
    // a fixed message is used.
    failure = environment == SQL_NULL_HENV ? DbResult{DbStatus::kConnectionError, 0, "no ODBC environment", {}}
                                           : OdbcFailure(SQL_HANDLE_ENV, environment);
    // Any failure at this stage counts as a connection error, whatever the SQLSTATE.
    failure.status = DbStatus::kConnectionError;
    WriteLogF(1, "%s -> SQL Failed to connect: %u\n      %s\n", caller.c_str(), failure.error_number,
              failure.message.c_str());
    if (environment != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return nullptr;
  }
  // A login timeout of 10 seconds, set before Login so that it applies to the connect call.
  SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);

  rc = Login(connection, profile);
  if (!SQL_SUCCEEDED(rc)) {
    failure = OdbcFailure(SQL_HANDLE_DBC, connection);
    // A failed login whose diagnostic mentions a changed database context is only logged. The
    // connection is still returned, and failure keeps that diagnostic.
    if (failure.message.find("Changed database context to ") != std::string::npos) {
      WriteLog("Changed context fix\n", 1);
    } else {
      failure.status = DbStatus::kConnectionError;
      WriteLogF(1, "SQLConnect Failed! : %s\n", failure.message.c_str());
      WriteLogF(1, "%s -> SQL Failed to connect: %u\n      %s\n", caller.c_str(), failure.error_number,
                failure.message.c_str());
      SQLFreeHandle(SQL_HANDLE_DBC, connection);
      SQLFreeHandle(SQL_HANDLE_ENV, environment);
      return nullptr;
    }
  }
  WriteLog("ZPX_DB_Init: Success!\n", 1);
  return std::make_unique<OdbcConnection>(environment, connection, caller);
}
