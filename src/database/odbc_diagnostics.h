// What an ODBC call that failed says about itself (SQLGetDiagRec), and how it counts for the
// caller: SQLSTATE class 08 (the connection) is a connection error, anything else a query
// error.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "database/db_backend.h"

// Every diagnostic record of the handle: "[SQLSTATE] text" lines joined by "\n"; the first
// record's native error number and state decide the rest.
DbResult OdbcFailure(SQLSMALLINT handle_type, SQLHANDLE handle);
