/*
 * Sends one ICMP echo request to an IPv4 address and waits for the matching reply, turning socket
 * errors into echo statuses. IcmpEcho opens a socket with OpenIcmp, which tries an ICMP datagram
 * socket before a raw one, hands it to Echo, and closes it afterwards. Echo builds the request
 * with its Checksum and reads replies until one matches or the time runs out. A static atomic
 * counter gives each call its own sequence number, so calls on several threads can run at once.
 */
#include "platform/icmp_echo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace {

// One's complement sum of big-endian 16-bit words, carries folded back in, then inverted: the
// bytes 08 00 00 00 sum to 0x0800 and give 0xF7FF.
uint16_t Checksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  // An odd last byte counts as the high half of a word whose low half is zero.
  if (length & 1) sum += static_cast<uint32_t>(data[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// Only these errno values get statuses of their own; any other error becomes the general failure.
int StatusOfError(int error) {
  switch (error) {
    case ENETUNREACH: return 11002;
    case EHOSTUNREACH: return 11003;
    case ENOBUFS:
    case ENOMEM: return 11006;
    case EMSGSIZE: return 11009;
    default: return kEchoGeneralFailure;
  }
}

int OpenIcmp(bool& raw, int& error) {
  raw = false;
  // The datagram socket is tried first; `error` is set only when the raw fallback also fails, and
  // then holds the raw attempt's errno.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd >= 0) return fd;
  raw = true;
  fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) error = errno;
  return fd;
}

// Sends the echo and waits for its reply; the echo status.
int Echo(int fd, bool raw, uint32_t target, int timeout_ms) {
  // Shared by every call, so concurrent calls send different sequence numbers; it wraps from 65535
  // to 0.
  static std::atomic<uint16_t> sequence{0};
  const uint16_t seq = ++sequence;
  const uint16_t id = static_cast<uint16_t>(::getpid());
  uint8_t request[sizeof(icmphdr) + 4] = {};
  auto* h = reinterpret_cast<icmphdr*>(request);
  h->type = ICMP_ECHO;
  h->un.echo.id = htons(id);
  h->un.echo.sequence = htons(seq);
  std::memcpy(request + sizeof(icmphdr), "Ping", 4);
  // The checksum field is still zero here, as the zero-initialised buffer requires, while the sum
  // is taken over the whole packet.
  h->checksum = htons(Checksum(request, sizeof request));

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = target;
  if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    return StatusOfError(errno);
  }
  const int64_t end = SteadyNowMs() + timeout_ms;
  uint8_t reply[1500];
  for (;;) {
    const int64_t left = end - SteadyNowMs();
    if (left <= 0) return kEchoTimedOut;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    // A signal only restarts the wait, which uses the time still left before the deadline.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return kEchoTimedOut;
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    const ssize_t n = ::recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n < 0) return StatusOfError(errno);
    size_t offset = 0;
    if (raw) {
      if (n < static_cast<ssize_t>(sizeof(iphdr))) continue;
      // Raw sockets deliver the IP header as well; `ihl` counts 32-bit words, so 5 means the ICMP
      // header starts at byte 20.
      offset = static_cast<size_t>(reinterpret_cast<const iphdr*>(reply)->ihl) * 4;
    }
    // Short packets and replies from other hosts are skipped, and the loop keeps waiting until the
    // deadline.
    if (static_cast<size_t>(n) < offset + sizeof(icmphdr) || from.sin_addr.s_addr != target) continue;
    const auto* r = reinterpret_cast<const icmphdr*>(reply + offset);
    if (r->type != ICMP_ECHOREPLY) continue;
    // The kernel rewrites the identifier of datagram sockets; only raw replies carry ours.
    if (raw && ntohs(r->un.echo.id) != id) continue;
    // The sequence number keeps one call from taking the reply meant for another.
    if (ntohs(r->un.echo.sequence) != seq) continue;
    return kEchoSuccess;
  }
}

}  // namespace

EchoResult IcmpEcho(uint32_t network_order, int timeout_ms) {
  EchoResult result;
  bool raw = false;
  const int fd = OpenIcmp(raw, result.socket_error);
  if (fd < 0) {
    result.status = kEchoGeneralFailure;
    return result;
  }
  result.status = Echo(fd, raw, network_order, timeout_ms);
  ::close(fd);
  return result;
}
