#include "pricing/market_text.h"

#include <charconv>
#include <cmath>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipBlanks(const std::string& text, size_t pos, size_t end) {
  while (pos < end && IsBlank(text[pos])) ++pos;
  return pos;
}

// One past the string whose opening quote is at `pos`; npos when it is not closed before `end`.
size_t StringEnd(const std::string& text, size_t pos, size_t end) {
  for (size_t i = pos + 1; i < end; ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string::npos;
}

char EscapedChar(char c) {
  switch (c) {
    case 'n': case 'r': case 't': case 'b': case 'f': return ' ';
    default: return c;
  }
}

}  // namespace

size_t FindBetween(const std::string& text, const std::string& what, size_t from, size_t end) {
  end = std::min(end, text.size());
  if (from > end || what.size() > end - from) return std::string::npos;
  size_t at = text.find(what, from);
  return at != std::string::npos && at + what.size() <= end ? at : std::string::npos;
}

size_t JsonValueEnd(const std::string& text, size_t pos, size_t end) {
  end = std::min(end, text.size());
  if (pos >= end) return std::string::npos;
  if (text[pos] == '"') return StringEnd(text, pos, end);
  if (text[pos] != '{' && text[pos] != '[') {
    for (size_t i = pos; i < end; ++i) {
      if (text[i] == ',' || text[i] == '}' || text[i] == ']' || IsBlank(text[i])) return i;
    }
    return std::string::npos;
  }
  size_t depth = 0;
  for (size_t i = pos; i < end; ++i) {
    const char c = text[i];
    if (c == '"') {
      i = StringEnd(text, i, end);
      if (i == std::string::npos) return i;
      --i;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string::npos;
}

size_t JsonMemberValue(const std::string& text, const std::string& key, size_t from, size_t end) {
  const std::string quoted = "\"" + key + "\"";
  for (size_t at = FindBetween(text, quoted, from, end); at != std::string::npos;
       at = FindBetween(text, quoted, at + 1, end)) {
    size_t pos = SkipBlanks(text, at + quoted.size(), end);
    if (pos < end && text[pos] == ':') {
      pos = SkipBlanks(text, pos + 1, end);
      return pos < end ? pos : std::string::npos;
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
  std::string value;
  for (size_t i = pos + 1; i + 1 < value_end; ++i) {
    value += text[i] == '\\' ? EscapedChar(text[++i]) : text[i];
  }
  return value;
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
