// One accepted client connection and the framed exchange on it. A connection belongs to
// the session thread that accepted it; other threads may only Cancel it, which wakes any
// blocked receive or send and makes every later one fail. The descriptor is closed only by
// its owner (or when the last reference goes), so a cancelled handler can never reach a
// descriptor that was reused for its replacement's client.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/types.h>
#include <string>

class Connection {
 public:
  // Takes ownership of `fd`. `slot` and `generation` name the socket-table entry it was
  // accepted on (see socket_table.h); a connection made by a test may use slot -1.
  Connection(int fd, int slot, uint64_t generation = 0);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int slot() const { return slot_; }
  uint64_t generation() const { return generation_; }
  // 1 usable, -1 broken (a send or receive failed, or it was cancelled), 0 closed.
  int state() const { return state_.load(); }
  void MarkBroken() { state_.store(-1); }

  // From any thread: breaks the connection and shuts the socket down in both directions.
  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }

  // The descriptor for the owner's I/O; -1 once closed.
  int fd() const { return fd_; }

  // Owner only: receives up to `length` bytes, first from what an earlier receive read
  // ahead. Returns the bytes given (0 when the peer closed), or -1 with errno set.
  ssize_t Receive(char* into, size_t length);

  // Owner only: stop sending, drain what the peer still sends until it closes (at most
  // `drain_ms`), then close. Closing twice does nothing.
  void CloseGracefully(int drain_ms);
  // Owner only: shut down both directions and close at once.
  void Close();

 private:
  std::mutex mutex_;  // orders Cancel's shutdown against the owner's close
  int fd_;
  const int slot_;
  const uint64_t generation_;
  std::atomic<int> state_{1};
  std::atomic<bool> cancelled_{false};
  // Bytes read ahead: a client's continuation and next command usually arrive together.
  char ahead_[4096];
  size_t ahead_begin_ = 0;
  size_t ahead_end_ = 0;
};

// Receives one message whose payload is at most `capacity` bytes into `payload`. Returns the
// payload length (0 for an empty message). On failure breaks the connection and returns a
// value below 0: minus the payload bytes received, or -1 when none were. A peer closing in
// the middle of a payload, or an announced length above `capacity`, is a failure; a header
// that is not a length (see ParseFrameHeader) is a header failure.
int Listen(Connection& link, std::string& payload, size_t capacity);

// As Listen for a text: `text` holds the payload up to its first NUL (a client's text need
// not carry one), so it is always a bounded, terminated text.
int ListenText(Connection& link, std::string& text, size_t capacity);

// As ListenText, then the text's leading decimal number (atoi rules; 0 when none). Returns
// false when the receive failed.
bool ListenNumber(Connection& link, int& number);

// Sends one message. Returns the number of payload bytes sent, or -1 (the connection is then
// broken; a length above kMaxPayload is refused without breaking it).
int Speak(Connection& link, const void* data, int64_t length);
// Sends `text` with its terminating NUL, as clients expect of every text.
int SpeakText(Connection& link, const std::string& text);
// Sends the decimal text of `code` ("%d") with its NUL: the usual one-word reply.
int SendReplyCode(Connection& link, int code);
