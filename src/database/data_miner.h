// The data miner: SELECT statements built from a list of conditions, run against the profile
// in force, saved and loaded as ".qry" files, and exported as CSV or XML.
#pragma once

#include <string>
#include <vector>

#include "database/db_backend.h"

// One condition row: group ("QRY1".."QRY5"), connector (AND/OR), table, field, operator,
// value; as text "%s,%s,%s,%s,%s,%s".
struct QueryRow {
  std::string group, connector, table, field, op, value;
};

std::string FormatQueryRow(const QueryRow& row);
bool ParseQueryRow(const std::string& text, QueryRow& row);

// "SELECT * from <table> WHERE ( a OR b ) AND ( c )".
std::string BuildMinerQuery(const std::vector<QueryRow>& rows);
// "" when the statement may run, else "SELECT is the only SQL Query Command Allowed".
std::string CheckMinerQuery(const std::string& sql);

// ".qry" files in the "Database" folder.
bool SaveQueryFile(const std::string& name, const std::vector<QueryRow>& rows);
bool LoadQueryFile(const std::string& name, std::vector<QueryRow>& rows);

// Runs the statement on the profile in force; column names in `columns`.
DbResult RunMinerQuery(const std::string& sql, std::vector<std::string>& columns);

// "query_report.csv" / "query_report.xml" texts (RFC 4180 quoting; XML escaped, element
// names made valid).
std::string QueryReportCsv(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows);
std::string QueryReportXml(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows);
