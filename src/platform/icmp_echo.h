// ICMP echo, what the IP helper's echo call stands for: one request to one IPv4 address,
// one reply awaited. It uses an ICMP datagram socket where the system allows one
// (ping_group_range), else a raw socket (root or CAP_NET_RAW).
#pragma once

#include <cstdint>

// Echo statuses, numbered as the IP helper numbers them (the log texts name them).
constexpr int kEchoSuccess = 0;
constexpr int kEchoTimedOut = 11010;
constexpr int kEchoGeneralFailure = 11050;

struct EchoResult {
  int status = kEchoTimedOut;  // kEchoSuccess, kEchoTimedOut or another 11001..11050 status
  int socket_error = 0;        // errno when no ICMP socket could be made (nothing was sent)
};

// Sends one echo request carrying the 4 bytes "Ping" to `network_order` and waits at most
// `timeout_ms` for its own reply (matched by sequence number, and by identifier on a raw
// socket). Safe to call from several threads at once.
EchoResult IcmpEcho(uint32_t network_order, int timeout_ms);
