#include "reports/export_text.h"

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool IsTextBad(char c) {
  return c == '<' || c == '>' || c == '&' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// The length of the well-formed UTF-8 sequence starting at `at`, or 0.
size_t Utf8Length(const std::string& text, size_t at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  unsigned char second = static_cast<unsigned char>(text[at + 1]);
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(text[at + i]);
    if (next < 0x80 || next > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string XmlTagName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (IsNameChar(c)) {
      out += c;
    } else if (!out.empty()) {
      out += '_';
    }
  }
  if (out.empty() || !IsNameStart(out[0])) out = "_" + out;
  return out;
}

std::string XmlTextValue(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size();) {
    size_t length = static_cast<unsigned char>(value[i]) < 0x80 ? (IsTextBad(value[i]) ? 0 : 1) : Utf8Length(value, i);
    if (length > 0) {
      out.append(value, i, length);
      i += length;
      continue;
    }
    if (!out.empty()) out += '_';
    ++i;
  }
  return out;
}

std::string XmlAttributeValue(const std::string& value) {
  std::string out = XmlTextValue(value);
  for (char& c : out) {
    if (c == '"') c = '_';
  }
  return out;
}

std::string HtmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}
