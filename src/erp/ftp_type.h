// The transfer type letter of the FTP calls: "a" or "t" ASCII, anything else binary.
#pragma once

#include <cctype>
#include <string>

inline bool FtpTypeIsAscii(const std::string& type) {
  if (type.empty()) return false;
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(type[0])));
  return letter == 'a' || letter == 't';
}
