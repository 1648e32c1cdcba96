/*
 * Maps a MySQL client or server error number to the caller's DbStatus, and packs the last error of
 * a session or prepared statement into a DbResult with its number and message.
 */
#include "database/mysql_errors.h"

#include <errmsg.h>
#include <mysqld_error.h>

DbStatus MySqlStatusOf(unsigned error_number) {
  // Refused, lost or killed sessions and a server that is full or shutting down count as
  // connection errors. Any other number, 0 included, is a query error.
  switch (error_number) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case CR_SERVER_HANDSHAKE_ERR:
    case ER_CON_COUNT_ERROR:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
      return DbStatus::kConnectionError;
    default:
      return DbStatus::kQueryError;
  }
}

DbResult MySqlFailure(MYSQL* mysql) {
  DbResult result;
  result.error_number = mysql_errno(mysql);
  result.status = MySqlStatusOf(result.error_number);
  result.message = mysql_error(mysql);
  return result;
}

DbResult MySqlFailure(MYSQL_STMT* statement) {
  DbResult result;
  result.error_number = mysql_stmt_errno(statement);
  result.status = MySqlStatusOf(result.error_number);
  result.message = mysql_stmt_error(statement);
  return result;
}
