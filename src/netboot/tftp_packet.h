// TFTP packets as pure functions from bytes to records and back: read requests with their
// options (RFC 1350, 2347-2349, 7440), acknowledgements, errors, OACK and DATA headers.
// Nothing here touches a socket; every read stays within the given length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TftpOpcode : uint16_t {
  kTftpRrq = 1,
  kTftpWrq = 2,
  kTftpData = 3,
  kTftpAck = 4,
  kTftpError = 5,
  kTftpOack = 6,
};

enum TftpErrorCode : uint16_t {
  kTftpErrOther = 0,
  kTftpErrNotFound = 1,
  kTftpErrAccess = 2,
  kTftpErrIllegal = 4,
};

// The most a request or acknowledgement datagram is read as.
constexpr size_t kTftpMaxRequest = 524;
// Block sizes a client may ask for (RFC 2348); larger asks are answered with the maximum.
constexpr int kTftpMinBlockSize = 8;
constexpr int kTftpMaxBlockSize = 65464;
constexpr int kTftpDefaultBlockSize = 512;
// A window is at most this many blocks and this many bytes: the server answers larger asks
// with less (RFC 7440 lets it), so one transfer never holds more than a megabyte in flight.
constexpr int kTftpMaxWindow = 64;
constexpr int kTftpMaxWindowBytes = 1024 * 1024;

struct TftpOption {
  std::string name;   // lower-cased
  std::string value;  // as sent
};

// A read or write request. `error` is empty when it parsed; otherwise it is the text of the
// ERROR 4 the request gets ("Filename missing", "Mode missing", "Malformed request").
struct TftpRequest {
  uint16_t opcode = 0;
  std::string file;  // as sent, NUL excluded
  std::string mode;  // lower-cased
  std::vector<TftpOption> options;
  std::string error;
};

// Parses an RRQ or WRQ of `length` bytes. Fields must end in NUL inside the datagram; a
// trailing option name without a value is ignored.
TftpRequest TftpParseRequest(const uint8_t* data, size_t length);

// The options of a read request after negotiation, with the "Windowsize" setting applied.
struct TftpNegotiated {
  bool tsize = false;
  bool blksize = false;
  bool windowsize = false;
  bool timeout = false;  // the first option was "timeout": acknowledged as 3
  int block_size = kTftpDefaultBlockSize;
  int window = 1;
  // Nothing to acknowledge: the transfer starts with DATA 1 at once.
  bool Empty() const { return !tsize && !blksize && !windowsize && !timeout; }
};

// `window_setting` 0 takes the client's window; otherwise it replaces any asked window but 1.
// Either way the window is cut to kTftpMaxWindow blocks and kTftpMaxWindowBytes.
TftpNegotiated TftpNegotiate(const std::vector<TftpOption>& options, int window_setting);

// OACK listing the acknowledged options in the order tsize, blksize, windowsize, timeout.
std::string TftpBuildOack(const TftpNegotiated& negotiated, uint64_t file_size);
// ERROR with `code` and `message`; the message is cut to fit one 512-byte datagram.
std::string TftpBuildError(uint16_t code, const std::string& message);
std::string TftpBuildAck(uint16_t block);
// Writes the 4-byte DATA header.
void TftpPutDataHeader(uint8_t* out, uint16_t block);

// Any packet seen on a transfer port: opcode, second field (block or error code) and, for
// ERROR, its message. `valid` is false below 4 bytes.
struct TftpReply {
  bool valid = false;
  uint16_t opcode = 0;
  uint16_t field = 0;
  std::string message;
};
TftpReply TftpParseReply(const uint8_t* data, size_t length);
