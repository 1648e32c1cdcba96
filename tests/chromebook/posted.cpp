/*
 * Models the body curl sends for "-d@-". Input bytes are cut into chunks of up to 255 bytes, each
 * ending just after an LF. Only the text before each chunk's first CR, LF or NUL is kept. Posted
 * applies this to a fixture file read in binary.
 */
#include "posted.h"

#include <fstream>
#include <sstream>

#include "chromebook/scripts.h"

std::string AsPosted(const std::string& bytes) {
  std::string out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && end - pos < 255) {
      if (bytes[end++] == '\n') break;
    }
    std::string chunk = bytes.substr(pos, end - pos);
    // The three-character set is built with an explicit length so that the NUL is part of it; a
    // plain string literal would stop before the NUL. Example: "A\rX\r\n" gives "A".
    out += chunk.substr(0, chunk.find_first_of(std::string("\r\n\0", 3)));
    pos = end;
  }
  return out;
}

std::string FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(HB_SOURCE_DIR) + "/tests/chromebook/fixtures/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Posted(const std::string& name) { return AsPosted(FixtureBytes(name)); }

