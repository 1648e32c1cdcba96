#include <cctype>

#include "database/data_miner.h"

namespace {

// How one dialect reads quotes and comments. A ';' is harmless only when every dialect the
// statement may meet (MySQL, SQL Server, MariaDB behind ODBC) reads it as quoted text or a
// comment, so the statement is scanned once per combination.
struct Reading {
  bool backslash_escapes;  // MySQL: \' does not end a string
  bool hash_comments;      // MySQL: "#" starts a comment
  bool brackets;           // SQL Server: [ ] quote a name
  bool backquotes;         // MySQL: ` ` quote a name
  bool dash_needs_blank;   // MySQL: "-- " needs the blank, SQL Server: "--" alone
};

// Position of the first ';' outside quotes and comments, or npos.
size_t FirstSemicolon(const std::string& sql, const Reading& r) {
  size_t i = 0;
  auto skip_quoted = [&](char close) {
    for (++i; i < sql.size(); ++i) {
      if (r.backslash_escapes && close != ']' && close != '`' && sql[i] == '\\') {
        ++i;
      } else if (sql[i] == close) {
        if (i + 1 < sql.size() && sql[i + 1] == close) {
          ++i;
        } else {
          break;
        }
      }
    }
  };
  for (; i < sql.size(); ++i) {
    char c = sql[i];
    char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
    if (c == ';') return i;
    if (c == '\'' || c == '"' || (r.backquotes && c == '`')) {
      skip_quoted(c);
    } else if (r.brackets && c == '[') {
      skip_quoted(']');
    } else if ((c == '-' && next == '-' && (!r.dash_needs_blank || i + 2 >= sql.size() || std::isspace(static_cast<unsigned char>(sql[i + 2])))) ||
               (r.hash_comments && c == '#')) {
      i = sql.find('\n', i);
      if (i == std::string::npos) return std::string::npos;
    } else if (c == '/' && next == '*') {
      i = sql.find("*/", i + 2);
      if (i == std::string::npos) return std::string::npos;
      ++i;
    }
  }
  return std::string::npos;
}

bool OnlyBlanksAfter(const std::string& sql, size_t at) {
  for (size_t i = at + 1; i < sql.size(); ++i) {
    if (!std::isspace(static_cast<unsigned char>(sql[i]))) return false;
  }
  return true;
}

}  // namespace

std::string CheckMinerQuery(const std::string& sql) {
  static const std::string kRefused = "SELECT is the only SQL Query Command Allowed";
  size_t start = sql.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return kRefused;
  size_t end = sql.find_first_of(" \t\r\n", start);
  if (sql.substr(start, end == std::string::npos ? std::string::npos : end - start) != "SELECT") return kRefused;
  // ODBC sends batches to SQL Server: a second statement after ';' would run too.
  for (unsigned bits = 0; bits < 32; ++bits) {
    Reading reading{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};
    size_t semicolon = FirstSemicolon(sql, reading);
    if (semicolon != std::string::npos && !OnlyBlanksAfter(sql, semicolon)) return kRefused;
  }
  return {};
}
