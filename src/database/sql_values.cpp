// Value preparation: values are stored as they are (bound, never pasted), so only the
// column's size and its type decide how one is sent.
#include "database/sql_values.h"

#include <algorithm>
#include <cctype>

namespace {

// Upper bound on a stored value's length, applied even when the column declares a larger size.
constexpr size_t kMaxValueLength = 1023;

// The type's first word: "int(11) unsigned" -> "int", "double precision" -> "double".
std::string TypeWord(const std::string& column_type) {
  // Collects the leading letters in lower case and stops at the first non-letter. A type that is
  // empty or starts with a non-letter gives an empty word, which matches no numeric type.
  std::string word;
  for (char c : column_type) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return word;
}

bool IsNumericType(const std::string& column_type) {
  static const char* const kNumeric[] = {"int",     "integer", "tinyint", "smallint", "mediumint", "bigint",
                                         "decimal", "dec",     "numeric", "float",    "double",    "real",
                                         "bit",     "money",   "smallmoney", "bool",  "boolean"};
  std::string word = TypeWord(column_type);
  return std::any_of(std::begin(kNumeric), std::end(kNumeric), [&](const char* n) { return word == n; });
}

// Counts consecutive digits starting at i; the result is 0 when there are none or when i is at the
// end.
size_t Digits(const std::string& s, size_t i) {
  size_t start = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  return i - start;
}

}  // namespace

// Example: "-1.5e3" has a sign, whole digits 1, fraction 5 and exponent 3, so it is true. "5." and
// ".5" pass, while "." and "1e" fail. A leading space fails because every character must be
// consumed.
bool IsNumericLiteral(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t whole = Digits(text, i);
  i += whole;
  size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    fraction = Digits(text, i + 1);
    i += 1 + fraction;
  }
  if (whole + fraction == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    size_t exponent = Digits(text, j);
    if (exponent == 0) return false;
    i = j + exponent;
  }
  return i == text.size();
}

// The text is cut to min(1023, size) when size > 0, and before the numeric check. So "12345" bound
// for a numeric column of size 3 goes as the number "123". In a numeric column anything else, such
// as "N/A", becomes NULL with empty text. Non-numeric columns keep the cut text and the default
// kind.
SqlValue PrepareValue(const std::string& value, const std::string& column_type, int size, DbKind) {
  size_t limit = kMaxValueLength;
  if (size > 0) limit = std::min(limit, static_cast<size_t>(size));
  SqlValue prepared;
  prepared.text = value.substr(0, limit);
  if (!IsNumericType(column_type)) return prepared;
  prepared.kind = IsNumericLiteral(prepared.text) ? SqlValue::kNumber : SqlValue::kNull;
  if (prepared.kind == SqlValue::kNull) prepared.text.clear();
  return prepared;
}
