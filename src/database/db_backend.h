// The one thin interface to a database: MySQL through MariaDB Connector/C, SQL Server through
// unixODBC. Values travel as bound parameters, never pasted into statement text; the text
// form with literals (RenderStatement) is only for the log and for statements handed to
// clients.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/db_profile.h"

// A statement with '?' placeholders and the values bound to them in order.
struct SqlValue {
  enum Kind { kText, kNumber, kNull };
  Kind kind = kText;
  std::string text;  // kNumber: a valid numeric literal
};
struct SqlStatement {
  std::string sql;
  std::vector<SqlValue> params;
};

// Results of one statement, as the deferred queue counts them.
enum class DbStatus { kOk = 0, kConnectionError = 1, kQueryError = 2 };

struct DbResult {
  DbStatus status = DbStatus::kOk;
  unsigned error_number = 0;  // the server's or driver's native error number
  std::string message;        // the connector's diagnostic text
  std::vector<std::vector<std::string>> rows;  // fetched rows, cells as text ("" for NULL)
};

struct DbColumnInfo {
  std::string name, type;  // type as the database shows it, e.g. "varchar(64)", "int(11)"
};

class DbConnection {
 public:
  virtual ~DbConnection() = default;
  // Runs one statement and fetches at most `max_rows` rows of its result (0: every row; a
  // statement with no result gives none). Logs failures
  // with the caller's name and the message texts of the connector in use.
  virtual DbResult Run(const SqlStatement& statement, size_t max_rows = 0) = 0;
  // The tables of the database and the columns of one table (for the panel).
  virtual std::vector<std::string> Tables() = 0;
  virtual std::vector<DbColumnInfo> Columns(const std::string& table) = 0;
};

// ZPX_DB_Init: connects with `profile` (10-s connect time-out; MySQL in utf8mb4 with
// multi-statements off). Null on failure, with `failure` telling why (connection error) and
// the failure logged as "<caller> -> ... Failed to connect: ...".
std::unique_ptr<DbConnection> ZPX_DB_Init(const DatabaseProfile& profile, const std::string& caller,
                                          DbResult& failure);

// The statement as text with every parameter written as a literal of that dialect (quotes
// doubled; MySQL backslashes doubled; numbers bare; NULL). Identifiers are left as written.
std::string RenderStatement(const SqlStatement& statement, DbKind kind);

// Library set-up at start and release at exit (mysql_library_init / mysql_library_end).
void DatabaseLibraryInit();
void DatabaseLibraryEnd();
