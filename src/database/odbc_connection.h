// The SQL Server connector: an ODBC 3 environment and connection per DbConnection, to the
// data source named by the profile's server or, for a local database file, by connection
// string.
#pragma once

#include <memory>
#include <string>

#include "database/db_backend.h"

std::unique_ptr<DbConnection> ConnectOdbc(const DatabaseProfile& profile, const std::string& caller,
                                          DbResult& failure);
