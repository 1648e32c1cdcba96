// A transfer slot's socket played by a test: the server's packets are recorded, and each
// wait for the client asks a function what the client sends back. Lets the protocol of a
// transfer run without sockets or a loop.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "netboot/tftp_transfer_io.h"

class StubTransferIo : public TftpTransferIo {
 public:
  // Called at each wait with the packets sent since the last one; returns the datagram the
  // client sends, or nothing for a wait that times out.
  using Client = std::function<std::optional<std::string>(const std::vector<std::string>& sent)>;
  explicit StubTransferIo(Client client) : client_(std::move(client)) {}

  bool Connect(const sockaddr_in&) override { return true; }
  void Disconnect() override {}
  bool Send(const uint8_t* bytes, size_t size) override;
  bool SendData(const TftpDataPacket* packets, size_t count) override;
  // What the client sends back to the packets sent since the last wait; nothing when it
  // lets the wait time out.
  std::optional<std::string> Answer();

  // Every packet the server sent, in order.
  const std::vector<std::string>& Sent() const { return sent_; }
  // The packets sent before each wait for the client, one entry per wait.
  const std::vector<std::vector<std::string>>& Rounds() const { return rounds_; }

 private:
  Client client_;
  std::vector<std::string> sent_;
  std::vector<std::string> since_wait_;
  std::vector<std::vector<std::string>> rounds_;
};

// The client's answers in order, one per wait (nothing: a time-out); once they are used up,
// an ERROR ends the transfer.
StubTransferIo::Client ScriptedClient(std::vector<std::optional<std::string>> answers);
// A client that keeps the blocks it receives in order, appends their payloads to `data` and
// acknowledges the last of them after each window (ACK 0 after an OACK).
StubTransferIo::Client DownloadingClient(std::string* data);
// The datagrams a client sends.
std::string ClientAck(uint16_t block);
std::string ClientError(uint16_t code, const std::string& text);
