/*
 * Runs SQL and catalog calls on an ODBC connection and returns the rows as UTF-8 text. Each run
 * allocates its own statement handle, held by StatementHandle so it is freed on every return.
 * RunOdbcStatement binds each value as wide text, executes with SQLExecDirectW, and hands the
 * handle to FetchRows, which reads each cell in pieces through ReadCell. OdbcFailure turns
 * failures into a DbResult, and they are logged with the caller's name.
 */
#include "database/odbc_statement.h"

#include <algorithm>
#include <vector>

#include "database/odbc_diagnostics.h"
#include "database/odbc_text.h"
#include "foundation/log.h"

namespace {

struct StatementHandle {
  SQLHSTMT handle = SQL_NULL_HSTMT;
  ~StatementHandle() {
    if (handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
  }
};

bool Allocate(SQLHDBC connection, const std::string& caller, StatementHandle& statement, DbResult& failure) {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement.handle);
  if (SQL_SUCCEEDED(rc)) return true;
  WriteLogF(1, "%s -> SQL Failed to AllocHandle: %d\n", caller.c_str(), rc);
  // Allocation failed, so the diagnostics are on the connection handle. The handle is reset so
  // that the destructor frees nothing.
  failure = OdbcFailure(SQL_HANDLE_DBC, connection);
  statement.handle = SQL_NULL_HSTMT;
  return false;
}

// One cell, read in pieces until the driver has no more of it.
SQLRETURN ReadCell(SQLHSTMT statement, SQLUSMALLINT column, std::string& cell) {
  SQLWCHAR buffer[2048];
  OdbcText text;
  for (;;) {
    SQLLEN indicator = 0;
    // Each call returns the next piece of the cell. SQL_SUCCESS_WITH_INFO means the piece was cut
    // and more remains; SQL_SUCCESS means it was the last piece.
    SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return rc;
    // A NULL cell leaves an empty string.
    if (indicator == SQL_NULL_DATA) break;
    size_t room = sizeof buffer / sizeof(SQLWCHAR) - 1;
    // indicator holds the bytes still left, or SQL_NO_TOTAL. One character is kept for the
    // terminator. Example: with 5000 characters left, got is 2047 and another call follows.
    size_t got = indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) / sizeof(SQLWCHAR) > room
                     ? room
                     : static_cast<size_t>(indicator) / sizeof(SQLWCHAR);
    text.append(buffer, got);
    if (rc == SQL_SUCCESS) break;
  }
  cell = FromOdbcText(text.data(), text.size());
  return SQL_SUCCESS;
}

DbResult FetchRows(SQLHSTMT statement, const std::string& caller, size_t max_rows) {
  DbResult result;
  SQLSMALLINT columns = 0;
  SQLNumResultCols(statement, &columns);
  while (columns > 0 && (max_rows == 0 || result.rows.size() < max_rows)) {
    SQLRETURN rc = SQLFetch(statement);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) {
      DbResult failure = OdbcFailure(SQL_HANDLE_STMT, statement);
      WriteLogF(1, "%s -> SQL Failed to Fetch: %d (%s)\n", caller.c_str(), rc, failure.message.c_str());
      return failure;
    }
    // Each row starts with one empty string per column, which ReadCell fills in place.
    auto& row = result.rows.emplace_back(columns);
    for (SQLSMALLINT i = 0; i < columns; ++i) {
      rc = ReadCell(statement, static_cast<SQLUSMALLINT>(i + 1), row[i]);
      if (rc != SQL_SUCCESS) {
        DbResult failure = OdbcFailure(SQL_HANDLE_STMT, statement);
        WriteLogF(1, "%s -> SQL Failed to Fetch: %d (%s)\n", caller.c_str(), rc, failure.message.c_str());
        return failure;
      }
    }
  }
  return result;
}

}  // namespace

DbResult RunOdbcStatement(SQLHDBC connection, const std::string& caller, const SqlStatement& statement,
                          size_t max_rows) {
  DbResult failure;
  StatementHandle handle;
  if (!Allocate(connection, caller, handle, failure)) return failure;
  // Every value goes as wide text; the server converts it for its column as it would a
  // literal. The buffers live until the statement has run.
  std::vector<OdbcText> values(statement.params.size());
  // values and indicators are sized before binding and never resized, so the pointers given to
  // SQLBindParameter stay valid until execution.
  std::vector<SQLLEN> indicators(statement.params.size());
  SQLRETURN rc = SQL_SUCCESS;
  // The loop stops at the first bind that fails. That rc then skips execution and is reported
  // through the statement's diagnostics.
  for (size_t i = 0; i < values.size() && SQL_SUCCEEDED(rc); ++i) {
    const SqlValue& value = statement.params[i];
    values[i] = ToOdbcText(value.text);
    bool null = value.kind == SqlValue::kNull;
    // A NULL value is sent as SQL_NULL_DATA with a buffer length of 0. Other values give their
    // length in bytes.
    indicators[i] = null ? SQL_NULL_DATA : static_cast<SQLLEN>(values[i].size() * sizeof(SQLWCHAR));
    // Column size is at least 1, so an empty value is bound as one character. Example: 4001
    // characters bind as SQL_WLONGVARCHAR, while 4000 stay SQL_WVARCHAR.
    SQLULEN characters = std::max<SQLULEN>(1, values[i].size());
    SQLSMALLINT type = characters > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    rc = SQLBindParameter(handle.handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, type,
                          characters, 0, values[i].data(), indicators[i] < 0 ? 0 : indicators[i], &indicators[i]);
  }
  if (SQL_SUCCEEDED(rc)) {
    OdbcText sql = ToOdbcText(statement.sql);
    rc = SQLExecDirectW(handle.handle, sql.data(), static_cast<SQLINTEGER>(sql.size()));
  }
  // A searched UPDATE or DELETE that matches no row is no failure.
  if (rc == SQL_NO_DATA) return {};
  if (!SQL_SUCCEEDED(rc)) {
    failure = OdbcFailure(SQL_HANDLE_STMT, handle.handle);
    WriteLogF(1, "%s -> SQL Failed to Query: %u\n      %s\n       %s\n", caller.c_str(), failure.error_number,
              failure.message.c_str(), RenderStatement(statement, DbKind::kSqlServer).c_str());
    return failure;
  }
  return FetchRows(handle.handle, caller, max_rows);
}

DbResult RunOdbcCatalog(SQLHDBC connection, const std::string& caller,
                        const std::function<SQLRETURN(SQLHSTMT)>& call) {
  DbResult failure;
  StatementHandle handle;
  if (!Allocate(connection, caller, handle, failure)) return failure;
  SQLRETURN rc = call(handle.handle);
  if (!SQL_SUCCEEDED(rc)) {
    failure = OdbcFailure(SQL_HANDLE_STMT, handle.handle);
    WriteLogF(1, "%s -> SQL Failed to Query: %u\n      %s\n", caller.c_str(), failure.error_number,
              failure.message.c_str());
    return failure;
  }
  // A max_rows of 0 means a catalog call returns all its rows.
  return FetchRows(handle.handle, caller, 0);
}
