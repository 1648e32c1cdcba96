// The maker's hosted asset-tracking service: its tables carry a type and a date beside the
// mapped columns.
#pragma once

#include <string>

#include "database/sql_values.h"

// Whether table `table` of the service gets the type and date columns.
bool HostedTableHasType(const std::string& table);
// The type text of a row of table `table` ("Hard Drive", "SSD", a chassis type...).
std::string HostedTypeText(const std::string& table, const RowContext& row);
