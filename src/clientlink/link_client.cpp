/*
 * Connects a blocking TCP socket to one port and exchanges length-framed messages over it. Connect
 * resolves the host and retries every address until one deadline passes. Send wraps a payload with
 * BuildFrame. Receive reads the fixed header, takes the payload length from ParseFrameHeader, then
 * reads exactly that many bytes. Each read waits with poll against a deadline computed once per
 * call. Connect, Adopt and the destructor all close any earlier descriptor first, and fd_ is -1
 * whenever nothing is open.
 */
#include "clientlink/link_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "clientlink/frame.h"
#include "platform/clock.h"

namespace {

// One connection attempt that gives up at `end`; the connected descriptor (blocking, Nagle
// off) or -1.
int ConnectOnce(const addrinfo* a, int64_t end) {
  // Non-blocking only while connecting, so that poll can bound the wait by `end`.
  int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int ok = ::connect(fd, a->ai_addr, a->ai_addrlen);
  // EINPROGRESS means the attempt is pending. Writability followed by SO_ERROR of 0 means it
  // succeeded, and any other outcome closes the socket.
  if (ok != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    // Each attempt gets only what remains until the shared `end`, so all addresses and retries
    // together stay within the caller's timeout.
    int left = static_cast<int>(end - SteadyNowMs());
    int error = 0;
    socklen_t size = sizeof error;
    if (left > 0 && ::poll(&p, 1, left) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
        error == 0) {
      ok = 0;
    }
  }
  if (ok != 0) {
    ::close(fd);
    return -1;
  }
  // The socket goes back to blocking, so sends block, and receives rely on poll for their time
  // limits.
  int blocking = 0;
  ::ioctl(fd, FIONBIO, &blocking);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace

LinkClient::~LinkClient() { Close(); }

bool LinkClient::Connect(const std::string& host, int port, int timeout_ms) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  // For example, with a timeout of 5,000 ms the loop tries every address, sleeps 20 ms between
  // rounds, and gives up 5 s after this point.
  const int64_t end = SteadyNowMs() + timeout_ms;
  // A port whose session is serving another client refuses until it listens again.
  while (fd_ < 0) {
    // Addresses are tried in getaddrinfo order, and the loop stops at the first that connects.
    for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) fd_ = ConnectOnce(a, end);
    if (fd_ >= 0 || SteadyNowMs() >= end) break;
    ::usleep(20000);
  }
  ::freeaddrinfo(found);
  return fd_ >= 0;
}

void LinkClient::Adopt(int fd) {
  Close();
  fd_ = fd;
}

void LinkClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LinkClient::SendRaw(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 or a non-EINTR error fails the send. Partial sends are added up until every
    // byte is out.
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

bool LinkClient::Send(const std::string& payload) {
  std::string frame = BuildFrame(payload);
  return !frame.empty() && SendRaw(frame);
}

// size()+1 takes the terminating NUL from c_str(), so "42" goes out as 3 bytes.
bool LinkClient::SendText(const std::string& text) { return Send(std::string(text.c_str(), text.size() + 1)); }

bool LinkClient::SendNumber(long number) { return SendText(std::to_string(number)); }

bool LinkClient::ReceiveExactly(char* into, size_t length, int timeout_ms) {
  int64_t end = SteadyNowMs() + timeout_ms;
  size_t got = 0;
  while (got < length) {
    // The deadline covers the whole read, not each recv, so a slow trickle of bytes still fails at
    // `timeout_ms`.
    int left = static_cast<int>(end - SteadyNowMs());
    pollfd p{fd_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, left) != 1) return false;
    ssize_t n = ::recv(fd_, into + got, length - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::string> LinkClient::Receive(int timeout_ms) {
  if (fd_ < 0) return std::nullopt;
  char header[kFrameHeaderSize];
  if (!ReceiveExactly(header, sizeof header, timeout_ms)) return std::nullopt;
  int64_t length = ParseFrameHeader(header);
  // A negative length is how ParseFrameHeader reports a header that is not a length.
  if (length < 0) return std::nullopt;
  std::string payload(static_cast<size_t>(length), '\0');
  // A zero-length payload is returned without a further read.
  if (length > 0 && !ReceiveExactly(payload.data(), payload.size(), timeout_ms)) return std::nullopt;
  return payload;
}

std::optional<std::string> LinkClient::ReceiveText(int timeout_ms) {
  std::optional<std::string> payload = Receive(timeout_ms);
  // strlen stops at the first NUL, or at the string's own terminator when the payload has none.
  if (payload) payload->resize(std::strlen(payload->c_str()));
  return payload;
}

bool LinkClient::WaitForClose(int timeout_ms) {
  int64_t end = SteadyNowMs() + timeout_ms;
  char sink[4096];
  while (fd_ >= 0) {
    int left = static_cast<int>(end - SteadyNowMs());
    pollfd p{fd_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, left) != 1) return false;
    ssize_t n = ::recv(fd_, sink, sizeof sink, 0);
    // A recv of 0 (an orderly close) or an error other than EINTR both count as closed. Received
    // data is discarded.
    if (n == 0 || (n < 0 && errno != EINTR)) return true;
  }
  return true;
}
