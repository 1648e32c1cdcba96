#include "foundation/json_helpers.h"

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

// One past the closing quote of the string opening at `at`, or the text's end.
size_t StringEnd(const std::string& text, size_t at) {
  size_t i = at + 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  return std::min(i + 1, text.size());
}

bool ReadHex4(const std::string& s, size_t at, unsigned long& code) {
  if (at + 4 > s.size()) return false;
  code = 0;
  for (size_t k = at; k < at + 4; ++k) {
    char h = s[k];
    int v = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
    if (v < 0) return false;
    code = code * 16 + static_cast<unsigned long>(v);
  }
  return true;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    char e = s[++i];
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
        unsigned long code = 0;
        if (!ReadHex4(s, i + 1, code)) {
          out += "\\u";
          break;
        }
        i += 4;
        unsigned long low = 0;
        if (code >= 0xD800 && code < 0xDC00 && s.compare(i + 1, 2, "\\u") == 0 && ReadHex4(s, i + 3, low) &&
            low >= 0xDC00 && low < 0xE000) {
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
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

// The end of the bracketed value opening at `at` (its matching closer, or the text end).
// Brackets inside strings count only when `raw` (an object written inside a string, whose
// own quotes are escaped).
size_t BracketEnd(const std::string& text, size_t at, bool raw = false) {
  char open = text[at];
  char close = open == '{' ? '}' : ']';
  int depth = 0;
  size_t i = at;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"' && !raw) {
      i = StringEnd(text, i);
      continue;
    }
    if (c == open) ++depth;
    if (c == close && --depth == 0) return i + 1;
    ++i;
  }
  return text.size();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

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
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] == '"') {
      i = StringEnd(buffer, i) - 1;
    } else if (buffer[i] == ',' && i + 1 < buffer.size() && buffer[i + 1] == '}') {
      buffer[i] = ' ';
    }
  }
}

void JSON_OpenSet(std::string& buffer, const std::string& name) {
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
    std::string key = name.find('"') != std::string::npos ? name : "\"" + name + "\"";
    size_t found = text.find(key);
    if (found == std::string::npos) return 0;
    size_t colon = text.find(':', found + key.size());
    if (colon == std::string::npos) return 0;
    at = colon + 1;
  }
  while (at < text.size() && IsBlank(text[at])) ++at;

  std::string value;
  if (at < text.size() && text[at] == '"' && at + 1 < text.size() && text[at + 1] == '{') {
    value = text.substr(at + 1, BracketEnd(text, at + 1, true) - at - 1);
  } else if (at < text.size() && text[at] == '"') {
    size_t end = StringEnd(text, at);
    size_t inner = end > at + 1 && text[end - 1] == '"' ? end - at - 2 : end - at - 1;
    value = Unescape(text.substr(at + 1, inner));
  } else if (at < text.size() && (text[at] == '{' || text[at] == '[')) {
    value = text.substr(at, BracketEnd(text, at) - at);
  } else {
    size_t end = at;
    while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' && !IsBlank(text[end])) {
      ++end;
    }
    value = text.substr(at, end - at);
  }

  if (capacity < 1 || value.size() >= capacity - 1) {
    WriteLog("JSON_GetValue into memory space too small to contain it.\n", 0);
    return 0;
  }
  out = CopyCleanText(value, capacity, 0x6C00);
  return 1;
}
