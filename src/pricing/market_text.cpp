/*
 * Bounded scans over received text: each helper clamps its end to the text and answers npos or
 * nullopt rather than reading past it. JsonMemberValue finds a key by substring search and
 * JsonMemberAt checks that a colon follows, JsonScalarAt reads the value found, JsonWalkStrings
 * tracks bracket depth while skipping strings, and LeadingNumber turns price text into a double.
 */
#include "pricing/market_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipBlanks(const std::string& text, size_t pos, size_t end) {
  while (pos < end && IsBlank(text[pos])) ++pos;
  return pos;
}

}  // namespace

size_t FindBetween(const std::string& text, const std::string& what, size_t from, size_t end) {
  end = std::min(end, text.size());
  // A match must lie wholly inside the span: text "abc", what "bc", span [0, 2) gives npos.
  if (from > end || what.size() > end - from) return std::string::npos;
  const size_t at = std::string_view(text).substr(from, end - from).find(what);
  return at == std::string_view::npos ? std::string::npos : from + at;
}

size_t JsonMemberAt(const std::string& text, const std::string& key, size_t at, size_t end) {
  end = std::min(end, text.size());
  const std::string quoted = "\"" + key + "\"";
  // The quoted key must start exactly at `at`; checking the length first keeps compare inside the
  // span.
  if (at > end || end - at < quoted.size() || text.compare(at, quoted.size(), quoted) != 0) return std::string::npos;
  size_t pos = SkipBlanks(text, at + quoted.size(), end);
  if (pos >= end || text[pos] != ':') return std::string::npos;
  pos = SkipBlanks(text, pos + 1, end);
  return pos < end ? pos : std::string::npos;
}

size_t JsonMemberValue(const std::string& text, const std::string& key, size_t from, size_t end) {
  const std::string quoted = "\"" + key + "\"";
  // A quoted key seen as a string value, with no colon after it, is skipped and the search resumes
  // one byte later.
  for (size_t at = FindBetween(text, quoted, from, end); at != std::string::npos;
       at = FindBetween(text, quoted, at + 1, end)) {
    const size_t pos = JsonMemberAt(text, key, at, end);
    if (pos != std::string::npos) return pos;
  }
  return std::string::npos;
}

size_t JsonWalkStrings(const std::string& text, size_t from, size_t end,
                       const std::function<bool(size_t at, size_t object)>& visit) {
  end = std::min(end, text.size());
  std::vector<size_t> open;
  for (size_t i = from; i < end; ++i) {
    const char c = text[i];
    if (c == '"') {
      const size_t string_end = JsonStringEnd(text, i, end);
      if (string_end == std::string::npos) return string_end;
      // A string is attributed to an object only when the innermost open bracket is a brace.
      if (visit(i, !open.empty() && text[open.back()] == '{' ? open.back() : std::string::npos)) {
        return std::string::npos;
      }
      // Resumes at string_end, so brackets inside a string never touch the stack.
      i = string_end - 1;
    } else if (c == '{' || c == '[') {
      open.push_back(i);
    } else if (c == '}' || c == ']') {
      // A closing bracket with nothing open ends the walk at the container `from` lies in.
      if (open.empty()) return i + 1;
      open.pop_back();
    }
  }
  return std::string::npos;
}

std::optional<std::string> JsonScalarAt(const std::string& text, size_t pos, size_t end) {
  end = std::min(end, text.size());
  while (pos < end && (IsBlank(text[pos]) || text[pos] == '[')) ++pos;
  const size_t value_end = JsonValueEnd(text, pos, end);
  if (value_end == std::string::npos || text[pos] == '{' || text[pos] == '[') return std::nullopt;
  if (text[pos] != '"') return text.substr(pos, value_end - pos);
  return JsonUnescape(text, pos + 1, value_end - 1);
}

std::optional<double> LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::string digits;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      digits += c;
    } else if (c == ',' && !digits.empty() && i + 1 < text.size() && IsDigit(text[i + 1])) {
      continue;
    } else {
      break;
    }
  }
  // A point counts only with a digit after it, so "12." gives 12.
  if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
    digits += '.';
    for (++i; i < text.size() && IsDigit(text[i]); ++i) digits += text[i];
  }
  if (digits.empty() || digits[0] == '.') return std::nullopt;
  double value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string CutField(const std::string& text, size_t capacity) { return text.substr(0, capacity); }
