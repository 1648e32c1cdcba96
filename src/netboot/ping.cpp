/*
 * Sends one ICMP echo request to an IPv4 address and waits for the matching reply. It tries an
 * unprivileged datagram socket first and falls back to a raw one. It then builds a 12-byte packet
 * checksummed by Checksum and polls until an absolute deadline, skipping replies from other hosts
 * or with another sequence number. The socket is made and closed on each call.
 */
#include "netboot/ping.h"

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

// Internet checksum: 16-bit big-endian words are summed, an odd last byte is padded with zero,
// carries are folded back and the result is inverted. For example, a sum of 0x1A003 folds to
// 0xA004.
uint16_t Checksum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (size & 1) sum += static_cast<uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

}  // namespace

int PingAddress(uint32_t network_order, int timeout_ms) {
  static std::atomic<bool> logged{false};
  // Shared by every call and thread, so concurrent pings carry different sequence numbers.
  static std::atomic<uint16_t> sequence{0};
  // An ICMP datagram socket needs no privilege where ping_group_range allows it; a raw
  // socket serves root and CAP_NET_RAW everywhere else.
  bool raw = false;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = true;
  }
  if (fd < 0) {
    if (!logged.exchange(true)) WriteLogF(1, "Ping: no ICMP socket (error %d)\n", errno);
    return -1;
  }
  const uint16_t id = static_cast<uint16_t>(::getpid());
  const uint16_t seq = ++sequence;
  uint8_t packet[12] = {ICMP_ECHO, 0, 0, 0, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id),
                        static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), 'P', 'i', 'n', 'g'};
  // Computed while the checksum bytes are still zero, then stored in them.
  uint16_t sum = Checksum(packet, sizeof packet);
  packet[2] = static_cast<uint8_t>(sum >> 8);
  packet[3] = static_cast<uint8_t>(sum);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = network_order;
  if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    WriteLogF(1, "Ping: send failed (error %d)\n", errno);
    ::close(fd);
    // A failed send counts as no answer, not as a missing socket.
    return 0;
  }
  // A fixed deadline, so stray packets that wake poll do not stretch the total wait.
  const int64_t end = SteadyNowMs() + timeout_ms;
  int answered = 0;
  while (!answered) {
    int64_t left = end - SteadyNowMs();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    uint8_t reply[1500];
    sockaddr_in from{};
    socklen_t from_length = sizeof from;
    ssize_t got = ::recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &from_length);
    if (got <= 0 || from.sin_addr.s_addr != network_order) continue;
    // A raw socket delivers the IP header too; its length is the low nibble times 4, so 0x45 gives
    // 20.
    size_t offset = raw ? static_cast<size_t>((reply[0] & 0x0F) * 4) : 0;
    if (static_cast<size_t>(got) < offset + 8) continue;
    const uint8_t* icmp = reply + offset;
    uint16_t reply_seq = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
    // Datagram sockets rewrite the identifier; the sequence number still matches.
    if (icmp[0] == ICMP_ECHOREPLY && reply_seq == seq) answered = 1;
  }
  ::close(fd);
  return answered;
}
