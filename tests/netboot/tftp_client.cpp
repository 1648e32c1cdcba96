/*
 * Implements RawTftpClient on one UDP socket bound to loopback. Request clears the transfer port,
 * the first datagram Receive takes afterwards sets it, and Ack and Error go to that port, so calls
 * must run in the order Request, Receive, then Ack. Repeat resends without clearing the port.
 * Download chains these into a whole windowed read.
 */
#include "tftp_client.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"

RawTftpClient::RawTftpClient(uint16_t server_port) : server_port_(server_port) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  // sin_port stays 0, so the kernel picks the client's port.
  any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any);
}

RawTftpClient::~RawTftpClient() { ::close(fd_); }

void RawTftpClient::SendTo(const std::string& bytes, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void RawTftpClient::Request(const std::string& file, const TftpTestOptions& options, uint16_t opcode) {
  transfer_port_ = 0;
  SendTo(TftpRequestBytes(file, options, opcode), server_port_);
}

void RawTftpClient::Repeat(const std::string& file, const TftpTestOptions& options) {
  SendTo(TftpRequestBytes(file, options), server_port_);
}

void RawTftpClient::Ack(uint16_t block) {
  // Opcode 4, then the block number big-endian: block 258 gives the bytes 0 4 1 2.
  SendTo(std::string{0, 4, static_cast<char>(block >> 8), static_cast<char>(block & 0xff)}, transfer_port_);
}

void RawTftpClient::Error(uint16_t code, const std::string& text) {
  SendTo(std::string{0, 5, static_cast<char>(code >> 8), static_cast<char>(code & 0xff)} + text + '\0', transfer_port_);
}

std::string RawTftpClient::Receive(int ms) {
  // One deadline covers the whole loop, so skipped stray datagrams do not lengthen the wait.
  int64_t end = SteadyNowMs() + ms;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int64_t left = end - SteadyNowMs();
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return {};
    char buffer[70000];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return {};
    uint16_t port = ntohs(from.sin_port);
    if (transfer_port_ == 0) transfer_port_ = port;
    if (port == transfer_port_) return std::string(buffer, static_cast<size_t>(n));
    // ERROR 5 goes to the stray sender; the loop then goes on waiting for the transfer's own
    // datagram.
    SendTo(std::string{0, 5, 0, 5} + "Unknown transfer ID" + '\0', port);
  }
}

std::string RawTftpClient::Download(const std::string& file, int block_size, int window) {
  Request(file, {{"blksize", std::to_string(block_size)}, {"windowsize", std::to_string(window)}});
  std::string packet = Receive();
  // Only an OACK (6) is accepted as the first answer; ACK 0 then acknowledges it and starts the
  // data.
  if (Opcode(packet) != 6) return "<error>";
  Ack(0);
  std::string data;
  uint16_t expected = 1;
  for (int in_window = 0;;) {
    packet = Receive();
    if (packet.empty() || Opcode(packet) != 3) return "<error>";
    // A repeated or out-of-order block is dropped without an ACK.
    if (Field(packet) != expected) continue;
    data += packet.substr(4);
    // A payload shorter than the block size ends the file: 1024 bytes at 512 arrive as 512, 512,
    // then an empty block 3.
    bool last = packet.size() - 4 < static_cast<size_t>(block_size);
    // With window 4, ACKs go out after blocks 4, 8 and so on, and after the last block wherever it
    // falls in the window.
    if (++in_window == window || last) {
      Ack(expected);
      in_window = 0;
    }
    ++expected;
    if (last) return data;
  }
}

uint16_t RawTftpClient::Opcode(const std::string& p) { return TftpOpcodeOf(p); }

uint16_t RawTftpClient::Field(const std::string& p) { return TftpFieldOf(p); }
