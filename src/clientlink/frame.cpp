/*
 * Builds and reads the six-byte frame header. FormatFrameHeader writes the length as left-aligned
 * hexadecimal padded with spaces, ParseFrameHeader reads it back, and BuildFrame prefixes a
 * payload with its header.
 */
#include "clientlink/frame.h"

#include <cstdio>

#include "foundation/text_helpers.h"

std::string FormatFrameHeader(int64_t length) {
  if (length < 0 || length > kMaxPayload) return {};
  char text[kFrameHeaderSize + 1];
  std::snprintf(text, sizeof text, "%-6x", static_cast<unsigned>(length));
  // The buffer has room for snprintf's NUL, which is dropped by keeping exactly six characters.
  return std::string(text, kFrameHeaderSize);
}

int64_t ParseFrameHeader(const char* header) {
  int64_t length = 0;
  int i = 0;
  for (; i < kFrameHeaderSize; ++i) {
    int digit = HexDigitValue(header[i]);
    if (digit < 0) break;
    length = length * 16 + digit;
  }
  // With no digit first the header is refused; "ff    " gives 255.
  if (i == 0) return -1;
  for (; i < kFrameHeaderSize; ++i) {
    if (header[i] != ' ' && header[i] != '\0') return -1;
  }
  return length;
}

std::string BuildFrame(const std::string& payload) {
  std::string header = FormatFrameHeader(static_cast<int64_t>(payload.size()));
  if (header.empty()) return {};
  return header + payload;
}
