// The SQLDriverConnect string for a SQL Server database kept in a local file. Each value is
// wrapped in braces with any '}' doubled, so ';' or '=' in a password or path cannot end it.
#pragma once

#include <string>

#include "database/db_profile.h"

std::string OdbcLocalFileConnectString(const DatabaseProfile& profile);
