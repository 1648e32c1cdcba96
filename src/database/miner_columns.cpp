/*
 * Recovers the column names of a data-miner SELECT from its text. Words cuts the statement at
 * top-level blanks and commas. SelectColumnNames skips SELECT and any DISTINCT, ALL or TOP n, then
 * gathers the words up to FROM into comma-separated items. Each item is named by its alias or its
 * last column part; an item that is * or t.* asks the connection for the columns of the table
 * after FROM. The list is then cut or padded to the row width, and blank names become Column<n>.
 */
#include "database/miner_columns.h"

#include <cctype>

#include "foundation/log.h"
#include "foundation/text_helpers.h"

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The statement cut at top-level blanks and commas (quotes and parentheses kept whole);
// commas are words of their own.
std::vector<std::string> Words(const std::string& sql) {
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  char quote = '\0';
  // Runs of blanks or a blank after a comma produce no empty words.
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (char c : sql) {
    // Inside quotes every character is kept; a doubled quote closes the quote and opens it again,
    // so the word stays whole.
    if (quote != '\0') {
      word += c;
      if (c == quote) quote = '\0';
      continue;
    }
    if (c == '\'' || c == '"' || c == '`' || c == '[') quote = c == '[' ? ']' : c;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // Inside parentheses blanks and commas are kept: "COUNT(a, b) AS n" gives the words "COUNT(a,
    // b)", "AS" and "n".
    if (depth == 0 && (IsBlank(c) || c == ',')) {
      flush();
      if (c == ',') words.push_back(",");
      continue;
    }
    word += c;
  }
  flush();
  return words;
}

std::string Unquoted(std::string name) {
  if (name.size() >= 2 && (name.front() == '`' || name.front() == '"' || name.front() == '[')) {
    // Drops the first and last characters, whichever the last one is; single-quoted text is left
    // as it stands.
    name = name.substr(1, name.size() - 2);
  }
  return name;
}

// The name a select item shows: its alias, else the column after the last ".".
std::string ItemName(const std::vector<std::string>& item) {
  if (item.empty()) return {};
  std::string last = item.back();
  // Only a lone word without parentheses loses its table part: "t.name" gives "name", while "t.a
  // x" gives "x".
  if (item.size() == 1) {
    size_t dot = last.rfind('.');
    if (dot != std::string::npos && last.find('(') == std::string::npos) last = last.substr(dot + 1);
  }
  return Unquoted(last);
}

}  // namespace

std::vector<std::string> SelectColumnNames(const std::string& sql, DbConnection& db, size_t width) {
  std::vector<std::string> words = Words(sql);
  // Word 0 is taken to be SELECT, which CheckMinerQuery has already required.
  size_t i = 1;  // after SELECT
  while (i < words.size()) {
    std::string upper = words[i];
    SetCase(upper, 1);
    if (upper == "DISTINCT" || upper == "ALL") {
      ++i;
    } else if (upper == "TOP" && i + 1 < words.size()) {
      i += 2;
    } else {
      break;
    }
  }
  // Starts with one empty item, so the first select item needs no comma before it.
  std::vector<std::vector<std::string>> items(1);
  std::string from_table;
  for (; i < words.size(); ++i) {
    std::string upper = words[i];
    SetCase(upper, 1);
    if (upper == "FROM") {
      // Only the word right after FROM is kept, so * and t.* both expand to that table, whatever t
      // names.
      if (i + 1 < words.size()) from_table = Unquoted(words[i + 1]);
      break;
    }
    if (words[i] == ",") {
      items.emplace_back();
    } else if (upper != "AS") {
      // AS is dropped, so "a AS b" and "a b" both end with the alias b.
      items.back().push_back(words[i]);
    }
  }
  std::vector<std::string> names;
  for (const std::vector<std::string>& item : items) {
    if (item.size() == 1 && (item[0] == "*" || item[0].ends_with(".*"))) {
      // Each star item adds the whole column list, so "*, *" lists the columns twice.
      for (const DbColumnInfo& column : db.Columns(from_table)) names.push_back(column.name);
    } else {
      names.push_back(ItemName(item));
    }
  }
  // Pads with empty names or cuts: width 3 with names [id] gives id, Column2, Column3.
  if (width != std::string::npos) names.resize(width);
  for (size_t n = 0; n < names.size(); ++n) {
    if (names[n].empty()) names[n] = FormatText("Column%d", static_cast<int>(n + 1));
  }
  return names;
}
