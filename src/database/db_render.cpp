// Statements as text: each '?' outside quotes and identifiers replaced by its value written
// as a literal of the dialect, for the log and for statements handed to clients.
#include "database/db_backend.h"

namespace {

std::string Literal(const SqlValue& value, DbKind kind) {
  if (value.kind == SqlValue::kNull) return "NULL";
  if (value.kind == SqlValue::kNumber) return value.text;
  std::string literal = "'";
  for (char c : value.text) {
    if (c == '\'') literal += '\'';
    if (c == '\\' && kind == DbKind::kMySql) literal += '\\';
    literal += c;
  }
  return literal + "'";
}

}  // namespace

std::string RenderStatement(const SqlStatement& statement, DbKind kind) {
  std::string text;
  size_t next = 0;
  char quote = 0;  // the quote or bracket the scan is inside of
  for (char c : statement.sql) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      text += c;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      text += c;
    } else if (c == '[') {
      quote = ']';
      text += c;
    } else if (c == '?' && next < statement.params.size()) {
      text += Literal(statement.params[next++], kind);
    } else {
      text += c;
    }
  }
  return text;
}
