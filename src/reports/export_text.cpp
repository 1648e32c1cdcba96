/*
 * Rewrites field names and values one character at a time, so each export style receives text it
 * can hold. XML names keep letters, digits, "_", "-" and "."; any other character becomes "_" once
 * some output exists. XML values replace markup and control characters the same way, and attribute
 * values also replace the double quote. HTML escapes four characters as entities, and CSV quotes a
 * field only when it has to.
 */
#include "reports/export_text.h"

namespace {

// Only ASCII letters and "_" count as name starts. Bytes of 0x80 and above are never name
// characters, so each one becomes "_" or is dropped.
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool IsTextBad(char c) {
  return c == '<' || c == '>' || c == '&' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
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
  // Example: "2 Bay" becomes "2_Bay". That starts with a digit, so the result is "_2_Bay". An
  // all-invalid name such as "  " gives "_".
  if (out.empty() || !IsNameStart(out[0])) out = "_" + out;
  return out;
}

std::string XmlTextValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (!IsTextBad(c)) {
      out += c;
    } else if (!out.empty()) {
      out += '_';
    }
  }
  return out;
}

std::string XmlAttributeValue(const std::string& value) {
  std::string out = XmlTextValue(value);
  for (char& c : out) {
    // XmlTextValue keeps double quotes, so they are replaced here for use inside attribute quotes.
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
    // A double quote is written twice, so `a"b` becomes `"a""b"`.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}
