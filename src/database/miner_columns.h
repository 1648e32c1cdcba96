// The column names of a data-miner result, read from the statement's select list: the
// connector hands back cells only. "*" stands for the columns of the first table named
// after FROM.
#pragma once

#include <string>
#include <vector>

#include "database/db_backend.h"

// One name per cell of a result row `width` wide ("Column%d" where the list gives none);
// with npos (no rows came back), the names the list gives.
std::vector<std::string> SelectColumnNames(const std::string& sql, DbConnection& db, size_t width);
