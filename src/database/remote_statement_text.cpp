/*
 * Text helpers that pick apart and fill in client-written SQL without a parser. They cover
 * case-insensitive search, the column and row counts of look-ups, row-id substitution, and finding
 * one column's value in an INSERT. ReadList is the single tokenizer. ReadInsert uses it for both
 * the column list and the VALUES list, and InsertColumnPosition and InsertValueAt pair the two
 * lists by index.
 */
#include "database/remote_statement_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "database/sql_builder.h"
#include "platform/fs.h"

namespace {

constexpr int kMaxLookupRows = 1000;

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The positive number after `at` (blanks skipped), or 0.
int NumberAfter(const std::string& text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  int number = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    // Capping at 1001 on each digit keeps long digit runs from overflowing; LookupRowNumber then
    // clamps the result to 1000. Example: "99999999999" yields 1001.
    number = std::min(number * 10 + (text[at] - '0'), kMaxLookupRows + 1);
  }
  return number;
}

// Reads the parenthesised list starting at `open` ('(') into its items, honouring quoted
// strings and nested parentheses. A quoted item is given without its quotes. Returns the
// position of the closing ')', npos when the list does not close.
size_t ReadList(const std::string& text, size_t open, bool backslash_escapes, std::vector<std::string>& items) {
  std::string item;
  bool quoted = false;
  int depth = 0;
  for (size_t i = open + 1; i < text.size(); ++i) {
    char c = text[i];
    // Example: in ('AB''C', UPPER('x')) the first item becomes AB'C without its quotes, while the
    // second keeps UPPER('x') with its quotes, because the quote sits inside an expression.
    if (c == '\'') {
      // A value that is one quoted string is given unquoted ('' and, on MySQL, \x stand for
      // one character); a quoted string inside an expression stays as written.
      bool whole = !quoted && item.find_first_not_of(" \t\r\n") == std::string::npos;
      if (whole) item.clear();
      else item += c;
      for (++i; i < text.size(); ++i) {
        if (backslash_escapes && text[i] == '\\' && i + 1 < text.size()) {
          if (!whole) item += text[i];
          item += text[++i];
        } else if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
          if (!whole) item += text[i];
          item += text[++i];
        } else if (text[i] == '\'') {
          if (!whole) item += text[i];
          break;
        } else {
          item += text[i];
        }
      }
      // Once an item is a whole quoted string, characters after its closing quote are not added
      // and the item is not trimmed.
      quoted = quoted || whole;
      continue;
    }
    // Commas and ')' inside nested parentheses belong to the item; only depth 0 ends it.
    if (depth == 0 && (c == ',' || c == ')')) {
      if (!quoted) {
        size_t first = item.find_first_not_of(" \t\r\n");
        size_t last = item.find_last_not_of(" \t\r\n");
        item = first == std::string::npos ? "" : item.substr(first, last - first + 1);
      }
      items.push_back(item);
      if (c == ')') return i;
      item.clear();
      quoted = false;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (!quoted) item += c;
  }
  // Also reached when a quoted string never closes.
  return std::string::npos;
}

struct InsertLists {
  std::vector<std::string> columns, values;
};

// The column list (when the INSERT names its columns) and, when `values_too`, the value list.
std::optional<InsertLists> ReadInsert(const std::string& insert, bool values_too, bool backslash_escapes) {
  InsertLists lists;
  size_t open = insert.find('(');
  if (open == std::string::npos) return std::nullopt;
  // A '(' with VALUES before it already opens the value list, so the INSERT names no columns and
  // columns stays empty.
  if (FindIgnoringCase(insert.substr(0, open), "VALUES") == std::string::npos) {
    size_t close = ReadList(insert, open, false, lists.columns);
    if (close == std::string::npos) return std::nullopt;
    if (!values_too) return lists;
    // The column list is read without backslash escapes, and VALUES is searched for only after the
    // column list's closing ')'.
    size_t values = FindIgnoringCase(insert.substr(close), "VALUES");
    if (values == std::string::npos) return std::nullopt;
    open = insert.find('(', close + values);
    if (open == std::string::npos) return std::nullopt;
  }
  if (ReadList(insert, open, backslash_escapes, lists.values) == std::string::npos) return std::nullopt;
  return lists;
}

// Drops backquotes, brackets, double quotes and blanks, so `Drive SN` and [DriveSN] both compare
// as DriveSN.
std::string Unquoted(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c != '`' && c != '[' && c != ']' && c != '"' && !IsBlank(c)) out += c;
  }
  return out;
}

}  // namespace

size_t FindIgnoringCase(const std::string& text, const std::string& word, bool last) {
  auto equal = [](char a, char b) { return Upper(a) == Upper(b); };
  auto found = last ? std::find_end(text.begin(), text.end(), word.begin(), word.end(), equal)
                    : std::search(text.begin(), text.end(), word.begin(), word.end(), equal);
  return found == text.end() ? std::string::npos : static_cast<size_t>(found - text.begin());
}

int LookupColumnCount(const std::string& sql) {
  // Example: "SELECT recid, sn FROM t" has one comma before " FROM" and gives 2. Without " FROM",
  // the commas of the whole statement are counted.
  size_t from = FindIgnoringCase(sql, " FROM");
  return 1 + static_cast<int>(std::count(sql.begin(), sql.begin() + static_cast<long>(std::min(from, sql.size())), ','));
}

int LookupRowNumber(const std::string& sql) {
  int n = 0;
  size_t start = sql.find_first_not_of(" \t\r\n");
  static const std::string kTop = "SELECT TOP";
  // TOP counts only at the statement's start; otherwise the last LIMIT is used. Example: "select
  // top 5 ..." gives 5, "... LIMIT 0" gives 1, and "LIMIT 5000" gives 1000.
  if (start != std::string::npos && FindIgnoringCase(sql.substr(start, kTop.size()), kTop) == 0) {
    n = NumberAfter(sql, start + kTop.size());
  } else if (size_t limit = FindIgnoringCase(sql, "LIMIT", true); limit != std::string::npos) {
    n = NumberAfter(sql, limit + 5);
  }
  return std::clamp(n == 0 ? 1 : n, 1, kMaxLookupRows);
}

bool IsPlainRowId(const std::string& row_id) {
  return !row_id.empty() && std::all_of(row_id.begin(), row_id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
}

std::string FillRowIdPlaceholder(const std::string& sql, const std::string& row_id) {
  const std::string placeholder = kRowIdPlaceholder;
  std::string out;
  size_t from = 0;
  for (size_t at = sql.find(placeholder); at != std::string::npos; at = sql.find(placeholder, from)) {
    out.append(sql, from, at - from);
    // Example: with id 42, recid='placeholder' becomes recid='42', and an unquoted placeholder
    // also becomes '42'.
    bool quoted = at > 0 && sql[at - 1] == '\'' && at + placeholder.size() < sql.size() && sql[at + placeholder.size()] == '\'';
    out += quoted ? row_id : "'" + row_id + "'";
    from = at + placeholder.size();
  }
  out.append(sql, from, std::string::npos);
  return out;
}

std::optional<std::string> CompleteSystemUpdate(const std::string& sql, const std::string& row_id) {
  // Example: "UPDATE s SET a=1 WHERE recid = 0" with id 7 becomes "... WHERE recid = '7'". A
  // spelling such as "recid=" is not matched.
  size_t at = sql.rfind("recid =");
  if (at == std::string::npos) return std::nullopt;
  return sql.substr(0, at) + "recid = '" + row_id + "'";
}

std::optional<size_t> InsertColumnPosition(const std::string& insert, const std::string& column) {
  std::optional<InsertLists> lists = ReadInsert(insert, false, false);
  if (!lists) return std::nullopt;
  std::string wanted = Unquoted(column);
  // The first column that matches wins, compared ignoring case after Unquoted has stripped both
  // sides.
  for (size_t i = 0; i < lists->columns.size(); ++i) {
    std::string name = Unquoted(lists->columns[i]);
    if (fs::EqualsIgnoreCase(name, wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> InsertValueAt(const std::string& insert, size_t position, bool backslash_escapes) {
  std::optional<InsertLists> lists = ReadInsert(insert, true, backslash_escapes);
  // Positions come from InsertColumnPosition's column list, so they line up only when both lists
  // hold one item per column.
  if (!lists || position >= lists->values.size()) return std::nullopt;
  return lists->values[position];
}
