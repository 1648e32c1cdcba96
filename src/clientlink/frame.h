// The client-link message frame: a 6-byte header holding the payload length as lower-case
// hexadecimal ("%-6x", padded with spaces), then the payload. Pure functions, no sockets.
#pragma once

#include <cstdint>
#include <string>

constexpr int kFrameHeaderSize = 6;
constexpr int64_t kMaxPayload = 0xFFFFFF;  // six hexadecimal digits
constexpr int kPieceSize = 4000;           // payloads travel in pieces of at most this

// The header of a payload of `length` bytes (0 to kMaxPayload); "" for any other length.
std::string FormatFrameHeader(int64_t length);

// The payload length a header announces: hexadecimal digits from the first byte, ended by
// the end of the header, a space or a NUL, with only spaces or NULs after them. -1 for a
// header that is not of that form (no digit first, or anything else after the digits).
int64_t ParseFrameHeader(const char* header);

// A whole frame (header and payload); "" when the payload is longer than kMaxPayload.
std::string BuildFrame(const std::string& payload);
