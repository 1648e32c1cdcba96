/*
 * Opens MySQL connections through the C client library and wraps each in a DbConnection that owns
 * the MYSQL handle and closes it on destruction. Statements without parameters go through
 * RunMySqlText and those with parameters through RunMySqlBound, both tagged with the caller's
 * name. Tables and Columns are built on Run with SHOW statements. ConnectMySql sets a ten-second
 * connect timeout and utf8mb4 before connecting; on failure it closes the handle and returns null,
 * with the error in `failure`.
 */
#include "database/mysql_connection.h"

#include <mysql.h>

#include "database/mysql_errors.h"
#include "database/mysql_statement.h"
#include "foundation/log.h"

namespace {

class MySqlConnection : public DbConnection {
 public:
  MySqlConnection(MYSQL* mysql, std::string caller) : mysql_(mysql), caller_(std::move(caller)) {}
  ~MySqlConnection() override { mysql_close(mysql_); }

  DbResult Run(const SqlStatement& statement, size_t max_rows) override {
    return statement.params.empty() ? RunMySqlText(mysql_, caller_, statement, max_rows)
                                    : RunMySqlBound(mysql_, caller_, statement, max_rows);
  }

  std::vector<std::string> Tables() override {
    std::vector<std::string> tables;
    // Each row's first cell is a table name; at() throws on a row with no cells.
    for (auto& row : Run({"SHOW TABLES", {}}, 0).rows) tables.push_back(row.at(0));
    return tables;
  }

  std::vector<DbColumnInfo> Columns(const std::string& table) override {
    std::string quoted = "`";
    // Backquotes are doubled inside the quoted name: a`b becomes `a``b`.
    for (char c : table) quoted += c == '`' ? std::string("``") : std::string(1, c);
    std::vector<DbColumnInfo> columns;
    for (auto& row : Run({"SHOW COLUMNS FROM " + quoted + "`", {}}, 0).rows) {
      // The first two cells of SHOW COLUMNS are the field name and its type.
      columns.push_back({row.at(0), row.at(1)});
    }
    return columns;
  }

 private:
  MYSQL* mysql_;
  std::string caller_;
};

}  // namespace

std::unique_ptr<DbConnection> ConnectMySql(const DatabaseProfile& profile, const std::string& caller,
                                           DbResult& failure) {
  MYSQL* mysql = mysql_init(nullptr);
  if (mysql == nullptr) {
    WriteLog("mysql_login is NULL", 1);
    failure = {DbStatus::kConnectionError, 0, "mysql_login is NULL", {}};
    return nullptr;
  }
  // In seconds, as an unsigned int, which is what MYSQL_OPT_CONNECT_TIMEOUT reads.
  unsigned timeout_seconds = 10;
  mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout_seconds);
  mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // No client flags: above all no CLIENT_MULTI_STATEMENTS, so one call runs one statement.
  if (mysql_real_connect(mysql, profile.server.c_str(), profile.user.c_str(), profile.password.c_str(),
                         profile.database.c_str(), MySqlPortOf(profile), nullptr, 0) == nullptr) {
    // The error is read from the handle before mysql_close frees it.
    failure = MySqlFailure(mysql);
    failure.status = DbStatus::kConnectionError;
    WriteLogF(1, "%s -> MySQL Failed to connect: %s\n", caller.c_str(), failure.message.c_str());
    // On failure the handle is closed here; on success it passes to the wrapper, which closes it.
    mysql_close(mysql);
    return nullptr;
  }
  return std::make_unique<MySqlConnection>(mysql, caller);
}
