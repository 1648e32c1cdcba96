// What identifies a table's row and what each column of it holds: the identifying column's
// value (a battery without serial number is keyed "<system serial>_battery") and the
// prepared values the statements bind.
#pragma once

#include <string>

#include "database/sql_values.h"
#include "database/table_model.h"

// The prepared value of column `column` of table `table` for the row.
SqlValue ColumnValue(const DatabaseModel& model, int table, int column, const RowContext& row);
// The identifying column's value as stored; empty when the table has none or the row no key.
std::string RowKeyValue(const DatabaseModel& model, int table, const RowContext& row);
// The column of `table` mapped to one of `fields` (any group), -1 when none.
int ColumnMappedTo(const DatabaseModel& model, int table, std::initializer_list<const char*> fields);
