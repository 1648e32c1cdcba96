/*
 * Writes JSON by appending text to a string and reads single values by scanning text, with no
 * parse tree. The writers leave a comma after every field, and JSON_Close or JSON_CloseSet removes
 * the one before a closing brace. JSON_PrepareAdd reopens a closed object for more fields.
 * JSON_GetValue finds a key by plain text search, measures the value with JsonValueEnd and its
 * helpers, and unescapes string values with JsonUnescape.
 */
#include "foundation/json_helpers.h"

#include <algorithm>
#include <cstdio>

#include "foundation/log.h"
#include "foundation/text_helpers.h"

namespace {

std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (u < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", u);
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The code of the four hex digits at text[at, at + 4), inside the window's `end`.
bool ReadHex4(const std::string& text, size_t at, size_t end, char32_t& code) {
  // The window is checked before any indexing, so digits are never read past end; "00e9" gives
  // 0xE9.
  if (at > end || end - at < 4) return false;
  code = 0;
  for (size_t k = at; k < at + 4; ++k) {
    const int v = HexDigitValue(text[k]);
    if (v < 0) return false;
    code = code * 16 + static_cast<char32_t>(v);
  }
  return true;
}

bool IsHighSurrogate(char32_t code) { return code >= 0xD800 && code < 0xDC00; }
bool IsLowSurrogate(char32_t code) { return code >= 0xDC00 && code < 0xE000; }

constexpr char32_t kReplacementCharacter = 0xFFFD;

// One past the bracket that closes the object or array opening at `at`, npos when none
// does before `end`. Strings are skipped when `skip_strings`; an object written inside a
// string (its own quotes escaped) is matched with them counted.
size_t BracketEnd(const std::string& text, size_t at, size_t end, bool skip_strings) {
  // Any opener raises the depth and any closer lowers it, without matching braces against
  // brackets.
  size_t depth = 0;
  for (size_t i = at; i < end; ++i) {
    const char c = text[i];
    if (c == '"' && skip_strings) {
      i = JsonStringEnd(text, i, end);
      if (i == std::string::npos) return i;
      --i;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return i + 1;
    }
  }
  return std::string::npos;
}

}  // namespace

size_t JsonStringEnd(const std::string& text, size_t at, size_t end) {
  end = std::min(end, text.size());
  // Starts after the opening quote at `at`. A backslash skips the next character, so an escaped
  // quote never ends the string.
  for (size_t i = at + 1; i < end; ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string::npos;
}

size_t JsonValueEnd(const std::string& text, size_t at, size_t end) {
  end = std::min(end, text.size());
  if (at >= end) return std::string::npos;
  if (text[at] == '"') return JsonStringEnd(text, at, end);
  if (text[at] == '{' || text[at] == '[') return BracketEnd(text, at, end, true);
  // A bare value such as a number or true ends at the first comma, closer or blank; npos when it
  // runs to the window's end.
  for (size_t i = at; i < end; ++i) {
    if (text[i] == ',' || text[i] == '}' || text[i] == ']' || IsBlank(text[i])) return i;
  }
  return std::string::npos;
}

std::string JsonUnescape(const std::string& text, size_t from, size_t end) {
  end = std::min(end, text.size());
  std::string out;
  for (size_t i = from; i < end; ++i) {
    // A backslash that is the window's last character is copied as it is.
    if (text[i] != '\\' || i + 1 >= end) {
      out += text[i];
      continue;
    }
    const char e = text[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        char32_t code = 0;
        if (!ReadHex4(text, i + 1, end, code)) {
          out += "\\u";
          break;
        }
        i += 4;
        char32_t low = 0;
        if (IsHighSurrogate(code) && i + 2 < end && text[i + 1] == '\\' && text[i + 2] == 'u' &&
            ReadHex4(text, i + 3, end, low) && IsLowSurrogate(low)) {
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
        } else if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
          code = kReplacementCharacter;
        }
        AppendUtf8(out, code);
        break;
      }
      default:
        out += e;  // \" \\ \/ and anything unknown stand for themselves
    }
  }
  return out;
}

void JSON_Open(std::string& buffer) { buffer = "{"; }

void JSON_AddField(std::string& buffer, const std::string& name, const std::string& value, int number,
                   bool quoted) {
  buffer += "\"" + Escape(name) + "\": ";
  if (quoted) {
    buffer += "\"" + Escape(value) + "\",";
  } else if (number == -1) {
    buffer += value + ",";
  } else {
    buffer += std::to_string(number) + ",";
  }
}

void JSON_Close(std::string& buffer) {
  buffer += "}";
  // Strings are skipped so a ",}" inside a value survives. The comma becomes a space rather than
  // being erased, so positions stay valid.
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] == '"') {
      const size_t string_end = JsonStringEnd(buffer, i, buffer.size());
      if (string_end == std::string::npos) break;
      i = string_end - 1;
    } else if (buffer[i] == ',' && i + 1 < buffer.size() && buffer[i + 1] == '}') {
      buffer[i] = ' ';
    }
  }
}

void JSON_OpenSet(std::string& buffer, const std::string& name) {
  // An empty name opens a nameless object.
  buffer += name.empty() ? "{" : "\"" + Escape(name) + "\": {";
}

void JSON_CloseSet(std::string& buffer, bool drop_comma) {
  if (drop_comma) {
    size_t last = buffer.find_last_not_of(" \t\r\n");
    if (last != std::string::npos && buffer[last] == ',') buffer.resize(last);
  }
  buffer += "}";
}

void JSON_PrepareAdd(std::string& body) {
  if (body.empty()) {
    body = "{";
    return;
  }
  // Only a closing brace after trailing blanks is removed: "{"a": 1 }" becomes "{"a": 1 , ". Text
  // not ending in '}' is left unchanged.
  size_t last = body.find_last_not_of(" \t\r\n");
  if (last == std::string::npos || body[last] != '}') return;
  body.resize(last);
  body += ", ";
}

int JSON_GetValue(const std::string& text, const std::string& name, std::string& out, size_t capacity) {
  out.clear();
  if (text.empty()) return 0;
  size_t at = 0;
  if (!name.empty()) {
    // The first occurrence anywhere in the text is used, whether nested or inside another value. A
    // name already holding a quote is searched as given.
    std::string key = name.find('"') != std::string::npos ? name : "\"" + name + "\"";
    size_t found = text.find(key);
    if (found == std::string::npos) return 0;
    size_t colon = text.find(':', found + key.size());
    if (colon == std::string::npos) return 0;
    at = colon + 1;
  }
  while (at < text.size() && IsBlank(text[at])) ++at;

  std::string value;
  if (at < text.size() && text[at] == '"') {
    // An unclosed string runs to the end of the text.
    const size_t string_end = JsonStringEnd(text, at, text.size());
    const size_t inner_end = string_end == std::string::npos ? text.size() : string_end - 1;
    if (at + 1 < inner_end && text[at + 1] == '{') {
      // An object written inside the string: its text as it stands, escapes and all.
      const size_t object_end = BracketEnd(text, at + 1, inner_end, false);
      value = text.substr(at + 1, (object_end == std::string::npos ? inner_end : object_end) - at - 1);
    } else {
      value = JsonUnescape(text, at + 1, inner_end);
    }
  } else {
    // A value cut off by the end of the text runs to that end.
    const size_t value_end = JsonValueEnd(text, at, text.size());
    value = at < text.size() ? text.substr(at, (value_end == std::string::npos ? text.size() : value_end) - at) : "";
  }

  // The value must leave two places spare: with capacity 10 at most 8 characters are accepted, and
  // capacity 0 always fails.
  if (capacity < 1 || value.size() >= capacity - 1) {
    WriteLog("JSON_GetValue into memory space too small to contain it.\n", 0);
    return 0;
  }
  out = CopyCleanText(value, capacity, 0x6C00);
  return 1;
}
