// TFTP datagrams as tests write and read them: requests with options, and the two fields
// every answer starts with.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using TftpTestOptions = std::vector<std::pair<std::string, std::string>>;

// An RRQ (or `opcode`) for `file` in octet mode with option name/value pairs.
inline std::string TftpRequestBytes(const std::string& file, const TftpTestOptions& options = {}, uint16_t opcode = 1) {
  std::string packet = {static_cast<char>(opcode >> 8), static_cast<char>(opcode & 0xff)};
  packet += file + '\0' + "octet" + '\0';
  for (const auto& [name, value] : options) packet += name + '\0' + value + '\0';
  return packet;
}

inline uint16_t TftpOpcodeOf(const std::string& p) {
  return p.size() < 2 ? 0 : static_cast<uint16_t>(static_cast<uint8_t>(p[0]) << 8 | static_cast<uint8_t>(p[1]));
}

// The block number of DATA and ACK, the code of ERROR.
inline uint16_t TftpFieldOf(const std::string& p) {
  return p.size() < 4 ? 0 : static_cast<uint16_t>(static_cast<uint8_t>(p[2]) << 8 | static_cast<uint8_t>(p[3]));
}
