// A bare TFTP client for tests that need to see or steer single packets: it sends requests,
// acknowledgements and errors by hand and reads what the server answers.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tftp_test_packets.h"

class RawTftpClient {
 public:
  explicit RawTftpClient(uint16_t server_port);
  ~RawTftpClient();

  // Sends an RRQ (or `opcode`) for `file` in octet mode with option name/value pairs.
  void Request(const std::string& file, const TftpTestOptions& options = {}, uint16_t opcode = 1);
  // Sends the request again, as a client whose answer is late does, keeping the transfer it
  // already heard from.
  void Repeat(const std::string& file, const TftpTestOptions& options = {});
  // Sends to the transfer port learned from the first answer.
  void Ack(uint16_t block);
  void Error(uint16_t code, const std::string& text);
  // The next datagram of the transfer within `ms`, or "" on time-out. The first answer
  // after a request fixes the transfer port; datagrams from other ports get ERROR 5 and are
  // skipped, as RFC 1350 has a client do.
  std::string Receive(int ms = 3000);
  // Acknowledges every block in order until the short one; returns the file's bytes, or
  // "<error>" when the server sent an ERROR. `window` blocks are acknowledged at a time.
  std::string Download(const std::string& file, int block_size, int window);

  // The port the current transfer answers from (0 before its first answer).
  uint16_t TransferPort() const { return transfer_port_; }

  static uint16_t Opcode(const std::string& packet);
  static uint16_t Field(const std::string& packet);

 private:
  void SendTo(const std::string& bytes, uint16_t port);
  int fd_ = -1;
  uint16_t server_port_;
  uint16_t transfer_port_ = 0;
};
