/*
 * Wraps one accepted socket and frames messages on it. Each message is a header from frame.h
 * followed by its payload. Listen reads a message through ReceiveAll and Connection::Receive,
 * which serves small reads from a read-ahead buffer. Speak sends the header and the first piece in
 * one sendmsg, then the remaining pieces through SendAll. Every failure marks the connection
 * broken, so later Listen and Speak calls return -1 at once. Cancel may run on another thread; a
 * mutex orders it against Close and CloseGracefully.
 */
#include "clientlink/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "clientlink/frame.h"
#include "foundation/log.h"
#include "platform/clock.h"

Connection::Connection(int fd, int slot, uint64_t generation)
    : fd_(fd), slot_(slot), generation_(generation) {
  // A negative descriptor starts out broken, so Listen and Speak refuse it without touching a
  // socket.
  if (fd_ < 0) state_.store(-1);
}

Connection::~Connection() { Close(); }

void Connection::Cancel() {
  // The flags are set before the lock is taken, so the owner's next Listen or Speak fails even
  // while the owner holds the mutex. The shutdown runs under the lock because the close paths set
  // fd_ to -1 under the same lock.
  cancelled_.store(true);
  state_.store(-1);
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void Connection::CloseGracefully(int drain_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return;
  // After a Cancel the socket is already shut down, so the drain is skipped.
  if (!cancelled_.load()) {
    ::shutdown(fd_, SHUT_WR);
    int64_t end = SteadyNowMs() + drain_ms;
    char sink[4096];
    for (;;) {
      int64_t left = end - SteadyNowMs();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      // A poll timeout (0) or error also ends the drain.
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      ssize_t n = ::recv(fd_, sink, sizeof sink, 0);
      if (n <= 0) break;
    }
  }
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
  state_.store(0);
}

ssize_t Connection::Receive(char* into, size_t length) {
  // When the buffer is empty, both indexes are reset. A request of at least sizeof ahead_ bytes
  // reads straight into the caller's memory. A smaller one fills the buffer, and what it leaves
  // stays for later calls, such as a payload that arrived together with its header.
  if (ahead_begin_ == ahead_end_) {
    ahead_begin_ = ahead_end_ = 0;
    if (length >= sizeof ahead_) return ::recv(fd_, into, length, 0);
    ssize_t n = ::recv(fd_, ahead_, sizeof ahead_, 0);
    if (n <= 0) return n;
    ahead_end_ = static_cast<size_t>(n);
  }
  size_t given = std::min(length, ahead_end_ - ahead_begin_);
  std::memcpy(into, ahead_ + ahead_begin_, given);
  ahead_begin_ += given;
  return static_cast<ssize_t>(given);
}

void Connection::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return;
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
  state_.store(0);
}

namespace {

// Receives exactly `length` bytes unless the peer closes or a receive fails; returns the
// bytes received and leaves the error number (0 for a close) in `error`.
size_t ReceiveAll(Connection& link, char* into, size_t length, int& error) {
  size_t got = 0;
  error = 0;
  while (got < length) {
    size_t piece = length - got;
    // The cap applies only to reads longer than a header; a header is always asked for whole.
    if (piece > static_cast<size_t>(kPieceSize) && length > static_cast<size_t>(kFrameHeaderSize)) piece = kPieceSize;
    ssize_t n = link.Receive(into + got, piece);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error = n < 0 ? errno : 0;
      break;
    }
  }
  return got;
}

bool SendAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
    ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A send of 0 bytes also counts as failure, so the loop cannot spin.
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

std::string Printable(const char* bytes, size_t length) {
  std::string text(bytes, length);
  for (char& c : text) {
    // Bytes outside printable ASCII, including those above 0x7f where char is signed, become '?'
    // so a bad header can be logged.
    if (c < ' ' || c > '~') c = '?';
  }
  return text;
}

}  // namespace

int Listen(Connection& link, std::string& payload, size_t capacity) {
  payload.clear();
  if (link.fd() < 0 || link.state() == -1) return -1;

  char header[kFrameHeaderSize];
  int error = 0;
  size_t got = ReceiveAll(link, header, sizeof header, error);
  if (got < sizeof header) {
    WriteLogF(1, "** Listen(): size error code: %d\n", error);
    link.MarkBroken();
    return -1;
  }
  // A negative result means the header is not a length.
  int64_t length = ParseFrameHeader(header);
  if (length < 0) {
    WriteLogF(1, "** Listen(): bad size header \"%s\"\n", Printable(header, sizeof header).c_str());
    link.MarkBroken();
    return -1;
  }
  if (length == 0) return 0;
  // The length is checked before resize, so an announced length can never cause an allocation
  // above capacity.
  if (static_cast<uint64_t>(length) > capacity) {
    WriteLogF(1, "** Listen(): data error (%d)... %d bytes expected , %d bytes received, %d bytes missing\n",
              0, static_cast<int>(length), 0, static_cast<int>(length));
    link.MarkBroken();
    return -1;
  }

  payload.resize(static_cast<size_t>(length));
  got = ReceiveAll(link, payload.data(), payload.size(), error);
  if (got < payload.size()) {
    WriteLogF(1, "** Listen(): data error (%d)... %d bytes expected , %d bytes received, %d bytes missing\n",
              error, static_cast<int>(length), static_cast<int>(got), static_cast<int>(length - got));
    link.MarkBroken();
    // Example: 100 bytes expected and 40 received leaves a 40-byte payload and returns -40.
    payload.resize(got);
    return got > 0 ? -static_cast<int>(got) : -1;
  }
  return static_cast<int>(length);
}

int ListenText(Connection& link, std::string& text, size_t capacity) {
  int n = Listen(link, text, capacity);
  // Example: the payload "abc\0def" becomes "abc".
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return n;
}

bool ListenNumber(Connection& link, int& number) {
  std::string text;
  if (ListenText(link, text, 64) < 0) return false;
  number = std::atoi(text.c_str());
  return true;
}

int Speak(Connection& link, const void* data, int64_t length) {
  if (link.fd() < 0 || link.state() == -1) {
    WriteLogF(0, "** Speak():  Socket Index : %d   error code: %d\n", link.slot(), errno);
    return -1;
  }
  std::string header = FormatFrameHeader(length);
  // An empty header means the length was refused; the connection is left as it was.
  if (header.empty()) return -1;

  // The header and the first piece go out in one call: with Nagle off, two calls would be
  // two segments for every small reply.
  const char* bytes = static_cast<const char*>(data);
  size_t first = static_cast<size_t>(length < kPieceSize ? length : kPieceSize);
  iovec parts[2] = {{header.data(), header.size()}, {const_cast<char*>(bytes), first}};
  msghdr message{};
  message.msg_iov = parts;
  // An empty payload sends the header alone.
  message.msg_iovlen = first > 0 ? 2 : 1;
  ssize_t n;
  do {
    n = ::sendmsg(link.fd(), &message, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  // If sendmsg sent only part of the header, SendAll sends the rest of it. Counting n as the
  // header size then gives sent = 0, so the loop sends the whole payload. Example: n = 3 sends the
  // header from byte 3 onward.
  if (n < kFrameHeaderSize) {
    if (n < 0 || !SendAll(link.fd(), header.data() + n, header.size() - n)) {
      WriteLogF(1, "** Speak():  size error code: %d\n", errno);
      link.MarkBroken();
      return -1;
    }
    n = kFrameHeaderSize;
  }
  // Payload bytes that already went out with the header; the loop resumes after them.
  size_t sent = static_cast<size_t>(n) - kFrameHeaderSize;
  while (sent < static_cast<size_t>(length)) {
    size_t piece = static_cast<size_t>(length) - sent;
    if (piece > static_cast<size_t>(kPieceSize)) piece = kPieceSize;
    if (!SendAll(link.fd(), bytes + sent, piece)) {
      WriteLogF(1, "** Speak():  not all data sent (%d): %d\n", static_cast<int>(sent), errno);
      link.MarkBroken();
      return -1;
    }
    sent += piece;
  }
  return static_cast<int>(length);
}

int SpeakText(Connection& link, const std::string& text) {
  // The + 1 includes the NUL that c_str guarantees after the text.
  return Speak(link, text.c_str(), static_cast<int64_t>(text.size()) + 1);
}

int SendReplyCode(Connection& link, int code) { return SpeakText(link, std::to_string(code)); }
