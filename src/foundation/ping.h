// The small ICMP echo test that the client link, network boot and the monitor use to see
// whether a client still answers.
#pragma once

#include <string>

// The log text of an echo status ("Host Unreachable" ...); "" for a status without one.
std::string PingStatusText(int status);

// One ICMP echo with the data "Ping" to the dotted IPv4 `address`, waiting at most one
// second. Returns the number of replies (0 or 1); a text that is not an address gives 0.
// With `log` set, a failure other than a time-out writes one line; an ICMP socket that
// cannot be made is always logged.
int Talksock_PING(const std::string& address, int log);
