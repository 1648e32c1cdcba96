// The client end of the client link, for tools, tests and benchmarks: connects to one
// port and exchanges framed messages, each call waiting at most its time limit.
#pragma once

#include <optional>
#include <string>

class LinkClient {
 public:
  LinkClient() = default;
  ~LinkClient();
  LinkClient(const LinkClient&) = delete;
  LinkClient& operator=(const LinkClient&) = delete;

  // Connects to `host` (a name or an address) on `port`, trying again while the port
  // refuses; false after `timeout_ms`.
  bool Connect(const std::string& host, int port, int timeout_ms = 5000);
  // Takes over a connected descriptor (one end of a socket pair in tests).
  void Adopt(int fd);
  void Close();
  bool Connected() const { return fd_ >= 0; }

  // Sends one message: raw payload, a text with its NUL, or a number as such a text.
  bool Send(const std::string& payload);
  bool SendText(const std::string& text);
  bool SendNumber(long number);
  // Writes bytes as they are, without a frame (tests of malformed input).
  bool SendRaw(const std::string& bytes);

  // Receives one message's payload; nothing when the connection ends, the header is not a
  // length, or `timeout_ms` passes.
  std::optional<std::string> Receive(int timeout_ms = 10000);
  // As Receive, cut at the first NUL.
  std::optional<std::string> ReceiveText(int timeout_ms = 10000);

  // Waits until the server closes the connection; true when it did within `timeout_ms`.
  bool WaitForClose(int timeout_ms);

 private:
  bool ReceiveExactly(char* into, size_t length, int timeout_ms);
  int fd_ = -1;
};
