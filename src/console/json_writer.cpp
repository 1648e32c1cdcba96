/*
 * Builds JSON text. JsonQuote escapes strings, and JsonWriter appends values while its need_comma_
 * flag decides where commas go.
 */
#include "console/json_writer.h"

#include <cstdio>

#include "foundation/text_helpers.h"

namespace {

// Windows-1252 code points of the bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
const uint16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Length of a valid UTF-8 sequence starting at `i`, or 0.
size_t Utf8Length(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  // A sequence that would run past the end of the string gives 0.
  if (n == 0 || i + n > s.size()) return 0;
  // Every byte after the lead byte must have the form 10xxxxxx.
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

}  // namespace

std::string JsonQuote(const std::string& value) {
  std::string out = "\"";
  for (size_t i = 0; i < value.size();) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    size_t n = Utf8Length(value, i);
    if (n > 0) {
      out.append(value, i, n);
      i += n;
    } else {
      // A byte that does not start valid UTF-8 is read as Windows-1252: 0x80 to 0x9F map through
      // the table, and 0xA0 to 0xFF keep their own code point, so a lone 0xE9 becomes U+00E9.
      AppendUtf8(out, c < 0xA0 ? kCp1252High[c - 0x80] : c);
      ++i;
    }
  }
  return out + "\"";
}

// Puts a comma before every value except the first one after an opening bracket or a key.
void JsonWriter::Separate() {
  if (need_comma_) text_ += ',';
  need_comma_ = true;
}

JsonWriter& JsonWriter::BeginObject() {
  Separate();
  text_ += '{';
  // The first member of a new container takes no comma.
  need_comma_ = false;
  return *this;
}

// Closing adds no comma of its own, but the closed container then counts as a value, so the next
// sibling gets one.
JsonWriter& JsonWriter::EndObject() {
  text_ += '}';
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Separate();
  text_ += '[';
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  text_ += ']';
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Key(const std::string& name) {
  Separate();
  text_ += JsonQuote(name) + ":";
  // The value that follows a key must not be preceded by a comma.
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::String(const std::string& value) {
  Separate();
  text_ += JsonQuote(value);
  return *this;
}

JsonWriter& JsonWriter::Number(int64_t value) {
  Separate();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  text_ += "null";
  return *this;
}

// The caller's text is inserted as one value without any checking, so it must already be valid
// JSON.
JsonWriter& JsonWriter::Raw(const std::string& json) {
  Separate();
  text_ += json;
  return *this;
}
