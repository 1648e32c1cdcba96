// ICMP echo to one IPv4 address, for the silent-client ping and the reserved-systems check.
#pragma once

#include <cstdint>

// Sends one echo request carrying "Ping" and waits at most `timeout_ms` for its reply.
// 1: answered, 0: no answer, -1: no ICMP socket could be made (logged once).
int PingAddress(uint32_t network_order, int timeout_ms);
