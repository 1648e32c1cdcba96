// One statement on an ODBC connection: values bound with SQLBindParameter as wide text,
// cells fetched as wide text ("" for NULL). Failures are logged with the caller's name.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <string>

#include "database/db_backend.h"

DbResult RunOdbcStatement(SQLHDBC connection, const std::string& caller, const SqlStatement& statement,
                          size_t max_rows);

// Runs `call` (a catalog function such as SQLTables) on a fresh statement handle and fetches
// its rows.
DbResult RunOdbcCatalog(SQLHDBC connection, const std::string& caller,
                        const std::function<SQLRETURN(SQLHSTMT)>& call);
