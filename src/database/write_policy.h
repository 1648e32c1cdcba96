// How the update policy finds the row a write may update: the look-up's key, date limit,
// secondary key and result column, and the rule that decides from the row found.
#pragma once

#include <ctime>
#include <string>

#include "database/sql_builder.h"

// The look-up of the nth newest row of the row's key in `table` under the profile's policy.
// False (with its log line) when the table has no identifying column or the row no key.
bool LookupFor(const DatabaseModel& model, int table, const RowContext& row, int nth, LookupRequest& request);
// The date limit of a policy for a date column of `column_type`: "" for no limit.
std::string PolicyDateLimit(int overwrite_days, const std::string& column_type, std::time_t now);
// Whether the row found (row id, stored result) is updated under the policy.
bool UpdateDue(int overwrite_days, const std::string& row_id, const std::string& stored_result);
