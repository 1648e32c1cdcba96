// The MySQL connector: one MariaDB Connector/C session per connection.
#pragma once

#include <memory>
#include <string>

#include "database/db_backend.h"

std::unique_ptr<DbConnection> ConnectMySql(const DatabaseProfile& profile, const std::string& caller,
                                           DbResult& failure);
