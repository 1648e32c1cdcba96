/*
 * Implements the settings lookups as plain substring searches over the whole loaded text, not by
 * parsing it into a table. FindValueStart or FindValueAnywhere locates the character just after
 * the key's '='. ReadString, ScanInteger, StoreDouble or the 64-bit word rules then read the value
 * from there. Each GetIniValue overload first rejects type codes that do not suit its destination.
 * LoadSettingsText supplies the text, and IniSafeString prepares strings for writing back.
 */
#include "foundation/ini.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/fs.h"

namespace {

constexpr size_t kNotFound = std::string::npos;

// Position just after the "=" that follows `key` in `section`, or npos (steps 1 to 4).
size_t FindValueStart(const std::string& text, const std::string& section, const std::string& key) {
  // An empty key would match at position 0, so it is refused.
  if (key.empty()) return kNotFound;
  size_t start = 0;
  if (!section.empty()) {
    // The section text may match anywhere; its first occurrence is used.
    start = text.find(section);
    if (start == kNotFound) return kNotFound;
  }
  // A section's body ends at the next line that starts with '['; the last section runs to the end
  // of the text.
  size_t end = text.find("\n[", start);
  if (end == kNotFound) end = text.size();
  size_t header_end = text.find(']', start);
  if (header_end == kNotFound) return kNotFound;
  // The key matches as a substring after the header's ']'. With SIMS_UAT = b listed before SIMS =
  // a, key SIMS finds SIMS_UAT first, and the '=' search below then yields b.
  size_t match = text.find(key, header_end);
  if (match == kNotFound || match >= end) return kNotFound;
  // The '=' is not bounded by the section end or the line, so it may be found on a later line.
  size_t equals = text.find('=', match + key.size());
  return equals == kNotFound ? kNotFound : equals + 1;
}

size_t FindValueAnywhere(const std::string& text, const std::string& key) {
  if (key.empty()) return kNotFound;
  size_t match = text.find(key);
  if (match == kNotFound) return kNotFound;
  size_t equals = text.find('=', match + key.size());
  return equals == kNotFound ? kNotFound : equals + 1;
}

std::string ReadString(const std::string& text, size_t from, size_t capacity) {
  // The opening quote may be found on a later line. With no quote at all there is no closing quote
  // either, so an unquoted string value always reads as empty.
  size_t quote = text.find('"', from);
  size_t begin = quote == kNotFound ? from : quote + 1;
  size_t close = text.find('"', begin);
  if (close == kNotFound) return {};
  size_t first = begin;
  size_t last = close;
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  std::string value = text.substr(first, last - first);
  if (value.size() > capacity) value.resize(capacity);
  return value;
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The first white-space-delimited word after `from`, at most 511 characters.
std::string FirstWord(const std::string& text, size_t from) {
  size_t i = from;
  while (i < text.size() && IsSpace(text[i])) ++i;
  size_t j = i;
  while (j < text.size() && !IsSpace(text[j]) && j - i < 511) ++j;
  return text.substr(i, j - i);
}

// scanf-like integer scan: leading white space, optional sign, digits of `base` (and an
// optional 0x prefix for base 16). False when no digit follows.
bool ScanInteger(const std::string& text, size_t from, int base, bool is_signed, uint64_t& out) {
  const char* begin = text.c_str() + from;
  char* end = nullptr;
  errno = 0;
  if (is_signed) {
    long long v = std::strtoll(begin, &end, base);
    if (end == begin) return false;
    // A negative value is kept as its two's-complement bits; StoreInteger narrows it back.
    out = static_cast<uint64_t>(v);
  } else {
    unsigned long long v = std::strtoull(begin, &end, base);
    if (end == begin) return false;
    out = v;
  }
  return true;
}

template <typename Int>
int StoreInteger(const std::string& text, size_t at, Int& value, int type) {
  uint64_t scanned = 0;
  switch (type) {
    case kIniInt:
      // The scan is 64-bit and is then cut to 32 bits, so 4294967297 read with kIniInt stores 1.
      if (ScanInteger(text, at, 10, true, scanned)) value = static_cast<Int>(static_cast<int32_t>(scanned));
      // Returns 1 even when no digit scanned, leaving the destination unchanged.
      return 1;
    case kIniUInt:
      if (ScanInteger(text, at, 10, false, scanned)) value = static_cast<Int>(static_cast<uint32_t>(scanned));
      return 1;
    case kIniHex:
    case kIniHexL:
      if (ScanInteger(text, at, 16, false, scanned)) value = static_cast<Int>(static_cast<uint32_t>(scanned));
      return 1;
    case kIniHex64:
      // The 64-bit rules read one word and never fail; an unusable word stores 0.
      value = static_cast<Int>(ParseIniHex64Word(FirstWord(text, at)));
      return 1;
    case kIniInt64:
      value = static_cast<Int>(ParseIniInt64Word(FirstWord(text, at)));
      return 1;
    default:
      return 0;
  }
}

int StoreDouble(const std::string& text, size_t at, double& value, int type) {
  if (type != kIniDouble) return 0;
  const char* begin = text.c_str() + at;
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  if (end != begin) value = v;
  return 1;
}

bool FitsInt32(int type) { return type == kIniInt || type == kIniHex || type == kIniHexL; }
bool FitsUInt32(int type) { return type == kIniUInt || type == kIniHex || type == kIniHexL; }
// Accepts every code from 1 to 7 except the double code, so the 32-bit codes can also fill an
// int64.
bool FitsInt64(int type) { return type >= kIniInt && type <= kIniInt64 && type != kIniDouble; }

}  // namespace

std::optional<std::string> LoadSettingsText(const std::string& path, size_t limit) {
  std::string text;
  // A read failure and an empty file both give nothing, so callers keep their defaults.
  if (!fs::ReadText(path, text, limit) || text.empty()) return std::nullopt;
  // The text ends at its first NUL byte, as the C string it always was.
  auto nul = text.find('\0');
  // For example, a\0b becomes a.
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

int64_t ParseIniInt64Word(const std::string& word) {
  // Words of 32 characters or more give 0.
  if (word.empty() || word.size() >= 32) return 0;
  size_t i = word.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(word[i - 1]))) --i;
  uint64_t value = 0;
  for (size_t j = i; j < word.size(); ++j) value = value * 10 + static_cast<uint64_t>(word[j] - '0');
  bool negative = i > 0 && word[i - 1] == '-';
  return static_cast<int64_t>(negative ? (0 - value) : value);
}

int64_t ParseIniHex64Word(const std::string& word) {
  // The digits start after the first x (or, if there is none, the first X); with neither, the
  // whole word counts.
  size_t start = word.find('x');
  if (start == std::string::npos) start = word.find('X');
  start = start == std::string::npos ? 0 : start + 1;
  std::string digits = word.substr(start);
  // Only the last 16 digits are kept, so the value fits in 64 bits.
  if (digits.size() > 16) digits = digits.substr(digits.size() - 16);
  uint64_t value = 0;
  bool negative = false;
  // Any character that is not a hex digit still shifts the value as a 0 digit, and a '-' anywhere
  // negates the result: `1g` gives 16, and `-1` gives -1.
  for (char c : digits) {
    uint64_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint64_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint64_t>(c - 'A' + 10);
    else if (c == '-') negative = true;
    value = value * 16 + digit;
  }
  return static_cast<int64_t>(negative ? (0 - value) : value);
}

std::string IniSafeString(const std::string& value) {
  std::string out = value;
  for (char& c : out) {
    if (c == '"') c = '\'';
    else if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return out;
}

int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                std::string& value, size_t capacity) {
  size_t at = FindValueStart(text, section, key);
  if (at == kNotFound) return 0;
  // Returns 1 for a found key even when ReadString finds no closing quote and stores an empty
  // string.
  value = ReadString(text, at, capacity);
  return 1;
}

int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                int32_t& value, int type) {
  if (!FitsInt32(type)) return 0;
  size_t at = FindValueStart(text, section, key);
  return at == kNotFound ? 0 : StoreInteger(text, at, value, type);
}

int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                uint32_t& value, int type) {
  if (!FitsUInt32(type)) return 0;
  size_t at = FindValueStart(text, section, key);
  return at == kNotFound ? 0 : StoreInteger(text, at, value, type);
}

int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                int64_t& value, int type) {
  if (!FitsInt64(type)) return 0;
  size_t at = FindValueStart(text, section, key);
  return at == kNotFound ? 0 : StoreInteger(text, at, value, type);
}

int GetIniValue(const std::string& text, const std::string& section, const std::string& key,
                double& value, int type) {
  if (type != kIniDouble) return 0;
  size_t at = FindValueStart(text, section, key);
  return at == kNotFound ? 0 : StoreDouble(text, at, value, type);
}

int GetIniValueAnywhere(const std::string& text, const std::string& key, std::string& value,
                        size_t capacity) {
  // This is the first occurrence anywhere, which may lie inside another key or a header.
  size_t at = FindValueAnywhere(text, key);
  if (at == kNotFound) return 0;
  value = ReadString(text, at, capacity);
  return 1;
}

int GetIniValueAnywhere(const std::string& text, const std::string& key, int32_t& value, int type) {
  if (!FitsInt32(type)) return 0;
  size_t at = FindValueAnywhere(text, key);
  return at == kNotFound ? 0 : StoreInteger(text, at, value, type);
}

int GetIniValueAnywhere(const std::string& text, const std::string& key, uint32_t& value, int type) {
  if (!FitsUInt32(type)) return 0;
  size_t at = FindValueAnywhere(text, key);
  return at == kNotFound ? 0 : StoreInteger(text, at, value, type);
}

int GetIniValueAnywhere(const std::string& text, const std::string& key, int64_t& value, int type) {
  if (!FitsInt64(type)) return 0;
  size_t at = FindValueAnywhere(text, key);
  return at == kNotFound ? 0 : StoreInteger(text, at, value, type);
}

int GetIniValueAnywhere(const std::string& text, const std::string& key, double& value, int type) {
  if (type != kIniDouble) return 0;
  size_t at = FindValueAnywhere(text, key);
  return at == kNotFound ? 0 : StoreDouble(text, at, value, type);
}
