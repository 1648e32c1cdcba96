// One statement on a MySQL session: text statements through mysql_real_query, statements
// with values through a prepared statement with the values bound. Failures are logged with
// the caller's name.
#pragma once

#include <mysql.h>

#include <string>

#include "database/db_backend.h"

DbResult RunMySqlText(MYSQL* mysql, const std::string& caller, const SqlStatement& statement, size_t max_rows);
DbResult RunMySqlBound(MYSQL* mysql, const std::string& caller, const SqlStatement& statement, size_t max_rows);
