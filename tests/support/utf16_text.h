// Text as a Windows tool saves it in "Unicode": the mark FF FE, then each character of an
// 8-bit text as a little-endian 16-bit unit.
#pragma once

#include <string>

inline std::string Utf16LeWithMark(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}
