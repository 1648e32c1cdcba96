/*
 * Small helpers for scanning whole-file text: a bounded find, line ends, "label : value"
 * extraction, picking whitespace-separated words, trimming, and integer parsing clamped to range.
 * ValueAfterLabel builds on LineEnd to keep each value on its label's line.
 */
#include "reports/log_scan.h"

#include <climits>
#include <cstdlib>

#include "foundation/text_helpers.h"

// A start past the end gives npos instead of searching. A match at or after `limit` counts as
// none. For example, "abcabc" searched for "c" from 0 with limit 2 gives npos. A limit of npos
// means no bound.
size_t FindIn(const std::string& text, const std::string& what, size_t from, size_t limit) {
  if (from > text.size()) return std::string::npos;
  size_t at = text.find(what, from);
  if (at == std::string::npos || (limit != std::string::npos && at >= limit)) {
    return std::string::npos;
  }
  return at;
}

// The last line, which has no newline, ends at the text size.
size_t LineEnd(const std::string& text, size_t pos) {
  size_t end = text.find('\n', pos);
  return end == std::string::npos ? text.size() : end;
}

bool ValueAfterLabel(const std::string& text, size_t label_pos, std::string& value) {
  size_t end = LineEnd(text, label_pos);
  size_t colon = text.find(':', label_pos);
  // The colon must be on the label's own line, so a label without a colon never borrows a value
  // from a later line.
  if (colon == std::string::npos || colon >= end) return false;
  size_t start = colon + 1;
  if (start < end) ++start;
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  // Trailing CR is trimmed with the blanks, so "Model : ABC \r\n" gives "ABC" for CRLF logs too.
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) {
    --end;
  }
  value = text.substr(start, end - start);
  return true;
}

std::string KeepWidth(const std::string& value, size_t width) {
  return CopyCleanText(value, width, kCleanVerbatim);
}

// Zero-based, split on spaces, tabs and newlines, with runs counting as one separator. ("a  b\tc",
// 1) gives "b". An index past the last word gives an empty string.
std::string WordAt(const std::string& line, int n) {
  size_t pos = 0;
  for (int i = 0;; ++i) {
    pos = line.find_first_not_of(" \t\n", pos);
    if (pos == std::string::npos) return std::string();
    size_t end = line.find_first_of(" \t\n", pos);
    if (end == std::string::npos) end = line.size();
    if (i == n) return line.substr(pos, end - pos);
    pos = end;
  }
}

// Only spaces and tabs are trimmed. An all-blank string gives an empty string.
std::string TrimBlanks(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

int ParseInt(const std::string& text) {
  // Parsing is 64-bit and then clamped, so "5000000000" gives INT_MAX rather than wrapping.
  int64_t v = ParseInt64(text);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int64_t ParseInt64(const std::string& text) {
  // Base 10. Parsing stops at the first non-digit, so "12abc" gives 12, and text without digits
  // gives 0.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int64_t>(v);
}

double ParseDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
