/*
 * Turns TFTP datagrams into request and reply records, and builds OACK, ERROR, ACK and DATA
 * headers as bytes. Parsing moves a position through NUL-ended fields with ReadField, which never
 * reads past the given length. TftpNegotiate folds the parsed options into a TftpNegotiated, whose
 * window is cut by block count and by bytes, and TftpBuildOack writes back only the options it
 * marked. Multi-byte numbers are big-endian both ways.
 */
#include "netboot/tftp_packet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foundation/text_helpers.h"

namespace {

// Reads one NUL-ended field at `pos`; false when no NUL follows inside `length`.
bool ReadField(const uint8_t* data, size_t length, size_t& pos, std::string& out) {
  // memchr searches only from pos up to length, so a field without its NUL inside the datagram
  // fails instead of running past it; a pos at or beyond length counts as no field.
  const void* end = pos < length ? std::memchr(data + pos, 0, length - pos) : nullptr;
  if (end == nullptr) return false;
  size_t stop = static_cast<const uint8_t*>(end) - data;
  out.assign(reinterpret_cast<const char*>(data + pos), stop - pos);
  // pos moves past the NUL, so the next call starts at the following field.
  pos = stop + 1;
  return true;
}

// A decimal value; false for anything else (empty, signs, letters, overflow).
bool ReadNumber(const std::string& text, uint64_t& value) {
  // At most nineteen digits keep value * 10 + digit below 2^64 (9999999999999999999 still fits),
  // so the loop cannot wrap.
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

void PutField(std::string& out, const std::string& text) {
  out += text;
  out += '\0';
}

void PutU16(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xff);
}

}  // namespace

TftpRequest TftpParseRequest(const uint8_t* data, size_t length) {
  TftpRequest request;
  if (length < 2) {
    request.error = "Malformed request";
    return request;
  }
  // The bytes 0x00 0x01 give opcode 1, a read request.
  request.opcode = static_cast<uint16_t>(data[0] << 8 | data[1]);
  size_t pos = 2;
  if (!ReadField(data, length, pos, request.file)) {
    // ReadField leaves pos unchanged when it fails, so pos >= length means the datagram ended
    // right after the opcode, while bytes without a NUL are malformed.
    request.error = pos >= length ? "Filename missing" : "Malformed request";
    return request;
  }
  if (pos >= length) {
    request.error = "Mode missing";
    return request;
  }
  if (!ReadField(data, length, pos, request.mode)) {
    request.error = "Malformed request";
    return request;
  }
  request.mode = LowerCase(request.mode);
  // Options come as name/value pairs; the loop stops at the first pair that lacks a NUL and keeps
  // the pairs read before it.
  while (pos < length) {
    TftpOption option;
    if (!ReadField(data, length, pos, option.name) || !ReadField(data, length, pos, option.value)) break;
    option.name = LowerCase(option.name);
    request.options.push_back(std::move(option));
  }
  return request;
}

TftpNegotiated TftpNegotiate(const std::vector<TftpOption>& options, int window_setting) {
  TftpNegotiated n;
  for (size_t i = 0; i < options.size(); ++i) {
    const TftpOption& o = options[i];
    uint64_t value = 0;
    if (o.name == "tsize") {
      n.tsize = true;
    } else if (o.name == "blksize") {
      n.blksize = true;
      // A blksize that is not a plain number, or is below 8, falls back to 512 but stays marked,
      // so the OACK answers 512; above 65464 it becomes 65464.
      if (!ReadNumber(o.value, value) || value < kTftpMinBlockSize) {
        n.block_size = kTftpDefaultBlockSize;
      } else {
        n.block_size = value > kTftpMaxBlockSize ? kTftpMaxBlockSize : static_cast<int>(value);
      }
    } else if (o.name == "windowsize") {
      n.windowsize = true;
      n.window = ReadNumber(o.value, value) && value >= 1 && value <= 65535 ? static_cast<int>(value) : 1;
      // The setting replaces only windows other than 1, so a client asking 1, or sending a bad
      // value (which also gives 1), keeps 1.
      if (n.window != 1 && window_setting > 0) n.window = window_setting;
    } else if (o.name == "timeout" && i == 0) {
      n.timeout = true;
    }
  }
  // With blksize 65464 the cap is 1048576 / 65464 = 16 blocks; with 512 it is 2048, cut to 64;
  // max(1, ...) keeps at least one block.
  int most = std::max(1, std::min(kTftpMaxWindow, kTftpMaxWindowBytes / n.block_size));
  if (n.window > most) n.window = most;
  return n;
}

std::string TftpBuildOack(const TftpNegotiated& n, uint64_t file_size) {
  std::string out;
  PutU16(out, kTftpOack);
  if (n.tsize) PutField(out, "tsize"), PutField(out, std::to_string(file_size));
  if (n.blksize) PutField(out, "blksize"), PutField(out, std::to_string(n.block_size));
  if (n.windowsize) PutField(out, "windowsize"), PutField(out, std::to_string(n.window));
  // The timeout is always answered as 3, whatever value the client sent.
  if (n.timeout) PutField(out, "timeout"), PutField(out, "3");
  return out;
}

std::string TftpBuildError(uint16_t code, const std::string& message) {
  std::string out;
  PutU16(out, kTftpError);
  PutU16(out, code);
  // 507 characters plus two opcode bytes, two code bytes and the NUL make 512 bytes.
  PutField(out, message.substr(0, 507));
  return out;
}

std::string TftpBuildAck(uint16_t block) {
  std::string out;
  PutU16(out, kTftpAck);
  PutU16(out, block);
  return out;
}

void TftpPutDataHeader(uint8_t* out, uint16_t block) {
  out[0] = 0;
  // kTftpData is 3 and fits the low byte, so the high byte is 0.
  out[1] = kTftpData;
  out[2] = static_cast<uint8_t>(block >> 8);
  out[3] = static_cast<uint8_t>(block & 0xff);
}

TftpReply TftpParseReply(const uint8_t* data, size_t length) {
  TftpReply reply;
  // Shorter packets stay invalid, with opcode and field 0.
  if (length < 4) return reply;
  reply.valid = true;
  reply.opcode = static_cast<uint16_t>(data[0] << 8 | data[1]);
  reply.field = static_cast<uint16_t>(data[2] << 8 | data[3]);
  if (reply.opcode == kTftpError) {
    const void* end = std::memchr(data + 4, 0, length - 4);
    // An ERROR message without its NUL runs to the end of the datagram.
    size_t stop = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - data) : length;
    reply.message.assign(reinterpret_cast<const char*>(data + 4), stop - 4);
  }
  return reply;
}
