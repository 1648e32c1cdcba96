// What the FTP calls take as names and type letters.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

// "a" or "t" is ASCII; anything else binary.
inline bool FtpTypeIsAscii(const std::string& type) {
  if (type.empty()) return false;
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(type[0])));
  return letter == 'a' || letter == 't';
}

// A folder or file name goes into a command line: a control character in it would end the
// line and start another command.
inline bool FtpNameIsPlain(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}
