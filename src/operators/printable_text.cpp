/*
 * Walks the text byte by byte: control bytes below 0x20 and DEL become "\xNN", a backslash becomes
 * two, and every other byte, 0x80 and above included, is copied as it is.
 */
#include "operators/printable_text.h"

#include <cstdio>

std::string PrintableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}
