// How a MySQL client error counts for the caller: the server unreachable or gone is a
// connection error (worth retrying later), anything else a query error.
#pragma once

#include <mysql.h>

#include "database/db_backend.h"

DbStatus MySqlStatusOf(unsigned error_number);

// The session's last error as a result.
DbResult MySqlFailure(MYSQL* mysql);
DbResult MySqlFailure(MYSQL_STMT* statement);
