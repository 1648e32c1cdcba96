// The statements of one table's row in the dialect of the profile: the look-up of the newest
// row by key, the INSERT and the UPDATE (by "recid"), the hosted-service variant, and the
// whole client buffer (version 2) that hands a system's statements over for later.
#pragma once

#include <string>

#include "database/db_backend.h"
#include "database/sql_values.h"
#include "database/table_model.h"

// The row-id placeholder of update statements built without a look-up.
constexpr const char* kRowIdPlaceholder = "XXXXX_YYYYY_ZZZZZ";

struct LookupRequest {
  int nth = 1;
  std::string table, key_column, key_value;
  std::string date_column, date_limit;
  std::string second_column, second_value;
  std::string row_id_column = "recid";
  std::string result_column, third_column;
};

// A table or column name quoted for the dialect: [name] on SQL Server, `name` otherwise.
std::string QuoteIdentifier(const std::string& name, DbKind kind);

// ZPX_MYSQL_FindLatestEntry's statement ("SELECT TOP n ..." / "... LIMIT n").
SqlStatement BuildLookup(const LookupRequest& request, DbKind kind);
// INSERT of table `table` of the model for the row; UPDATE of it WHERE recid = `row_id`
// (kRowIdPlaceholder for statements handed over). Empty sql when the table has no mapped
// column (logged as the builders log it).
SqlStatement BuildInsert(const DatabaseModel& model, int table, const RowContext& row);
SqlStatement BuildUpdate(const DatabaseModel& model, int table, const RowContext& row, const std::string& row_id);

// The [DATABASE] buffer (TEMPLATE, VERSION = 2, TABLECOUNT, SQL_%d_TEST/_UPDATE/_NEW, one
// group per row UploadSystem would write) of a system, statements rendered as literals.
std::string BuildDatabaseBuffer(const DatabaseModel& model, const report_system_struct& sys,
                                const report_device_struct* dev);
