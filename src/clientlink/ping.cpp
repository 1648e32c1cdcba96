/*
 * Sends one ICMP echo to an IPv4 address and reports success as 1, waiting at most one second for
 * the reply. It first tries an unprivileged datagram ICMP socket and falls back to a raw one. Raw
 * replies include the IP header, so the reply parser skips it. Socket errors map to numeric
 * statuses, and PingStatusText gives those statuses names for the log.
 */
#include "clientlink/ping.h"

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

#include "foundation/log.h"
#include "platform/clock.h"

namespace {

// Standard Internet checksum: big-endian 16-bit words are summed, a lone last byte is padded as a
// high byte, carries are folded back, and the result is complemented. For example, a sum of
// 0x1FFFE folds to 0xFFFF and yields 0.
uint16_t Checksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (length & 1) sum += static_cast<uint32_t>(data[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// Each result is a status that PingStatusText names. Unlisted errors become 11050, "General
// Failure".
int StatusOfError(int error) {
  switch (error) {
    case ENETUNREACH: return 11002;
    case EHOSTUNREACH: return 11003;
    case ENOBUFS:
    case ENOMEM: return 11006;
    case EMSGSIZE: return 11009;
    default: return 11050;
  }
}

// An unprivileged ICMP datagram socket where the system allows one, else a raw socket.
int OpenIcmp(bool& raw) {
  raw = false;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd >= 0) return fd;
  raw = true;
  return ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
}

// Sends the echo and waits for its reply; the echo status (0 for success).
int Echo(int fd, bool raw, const in_addr& target) {
  static std::atomic<uint16_t> sequence{0};
  // One atomic counter is shared by every call, so concurrent pings get different sequence
  // numbers. It wraps to 0 after 65535.
  const uint16_t seq = ++sequence;
  const uint16_t id = static_cast<uint16_t>(::getpid());
  uint8_t request[sizeof(icmphdr) + 4] = {};
  auto* h = reinterpret_cast<icmphdr*>(request);
  h->type = ICMP_ECHO;
  h->un.echo.id = htons(id);
  h->un.echo.sequence = htons(seq);
  std::memcpy(request + sizeof(icmphdr), "Ping", 4);
  // The checksum is computed while its own field is still zero, because the array was
  // zero-initialised.
  h->checksum = htons(Checksum(request, sizeof request));

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = target;
  if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    return StatusOfError(errno);
  }
  // A single deadline covers all replies, including ones that are skipped.
  int64_t end = SteadyNowMs() + 1000;
  uint8_t reply[256];
  for (;;) {
    int64_t left = end - SteadyNowMs();
    if (left <= 0) return kPingTimedOut;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return kPingTimedOut;
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    ssize_t n = ::recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n < 0) return StatusOfError(errno);
    size_t offset = 0;
    if (raw) {
      if (n < static_cast<ssize_t>(sizeof(iphdr))) continue;
      // ihl counts 32-bit words, so the usual 5 means the ICMP header starts at byte 20.
      offset = static_cast<size_t>(reinterpret_cast<const iphdr*>(reply)->ihl) * 4;
    }
    // Replies that are too short or come from another host are skipped, and waiting goes on until
    // the deadline.
    if (static_cast<size_t>(n) < offset + sizeof(icmphdr) || from.sin_addr.s_addr != target.s_addr) continue;
    const auto* r = reinterpret_cast<const icmphdr*>(reply + offset);
    if (r->type != ICMP_ECHOREPLY) continue;
    // The kernel rewrites the identifier of datagram sockets; only raw replies carry ours.
    if (raw && ntohs(r->un.echo.id) != id) continue;
    if (ntohs(r->un.echo.sequence) != seq) continue;
    return 0;
  }
}

}  // namespace

// Unknown statuses give an empty text, and the caller then logs the number instead.
std::string PingStatusText(int status) {
  switch (status) {
    case 11001: return "Buffer too small";
    case 11002: return "Network Unreachable";
    case 11003: return "Host Unreachable";
    case 11004: return "Destination Protocol Unreachable";
    case 11005: return "Destination Port Unreachable";
    case 11006: return "No Resources";
    case 11007: return "Bad Option";
    case 11008: return "Hardware Error";
    case 11009: return "Packet too big";
    case 11011: return "Bad Request";
    case 11012: return "Bad Route";
    case 11015: return "Parameter Problem";
    case 11017: return "Option Too Big";
    case 11018: return "Bad Destination";
    case 11050: return "General Failure";
    default: return {};
  }
}

int Talksock_PING(const std::string& address, int log) {
  in_addr target{};
  // Input that is not a dotted IPv4 address returns 0 without logging.
  if (::inet_pton(AF_INET, address.c_str(), &target) != 1) return 0;
  bool raw = false;
  int fd = OpenIcmp(raw);
  if (fd < 0) {
    WriteLogF(0, "IcmpCreatefile returned error: %ld\n", static_cast<long>(errno));
    return 0;
  }
  int status = Echo(fd, raw, target);
  ::close(fd);
  // Timeouts are never logged. Other failures are logged only when `log` is nonzero.
  if (status != 0 && log && status != kPingTimedOut) {
    std::string text = PingStatusText(status);
    if (text.empty()) {
      WriteLogF(0, "Talksock_PING to %s: GetLastError = %d\n", address.c_str(), status);
    } else {
      WriteLogF(0, "Talksock_PING to %s: %s\n", address.c_str(), text.c_str());
    }
  }
  return status == 0 ? 1 : 0;
}
