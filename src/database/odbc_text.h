// Text between the program's UTF-8 and ODBC's wide characters (UTF-16), so that any
// character reaches SQL Server and its drivers whatever the process locale.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

using OdbcText = std::basic_string<SQLWCHAR>;

// Bytes that are not UTF-8 become U+FFFD.
OdbcText ToOdbcText(const std::string& utf8);
std::string FromOdbcText(const SQLWCHAR* text, size_t length);
