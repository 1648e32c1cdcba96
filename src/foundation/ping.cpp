/*
 * Sends one ICMP echo to a dotted IPv4 address and turns its status into a log line and a 0 or 1
 * result.
 */
#include "foundation/ping.h"

#include <arpa/inet.h>

#include "foundation/log.h"
#include "platform/icmp_echo.h"

namespace {

constexpr int kEchoWaitMs = 1000;

}  // namespace

// Known statuses map to fixed texts; any other gives empty, so the caller logs the raw number
// instead.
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
  // A text that does not parse is answered 0 without sending or logging.
  if (::inet_pton(AF_INET, address.c_str(), &target) != 1) return 0;
  const EchoResult echo = IcmpEcho(target.s_addr, kEchoWaitMs);
  // A socket failure is logged whatever log says.
  if (echo.socket_error != 0) {
    WriteLogF(0, "IcmpCreatefile returned error: %ld\n", static_cast<long>(echo.socket_error));
    return 0;
  }
  // Time-outs and successes stay silent even with log set.
  if (echo.status != kEchoSuccess && log && echo.status != kEchoTimedOut) {
    const std::string text = PingStatusText(echo.status);
    if (text.empty()) {
      WriteLogF(0, "Talksock_PING to %s: GetLastError = %d\n", address.c_str(), echo.status);
    } else {
      WriteLogF(0, "Talksock_PING to %s: %s\n", address.c_str(), text.c_str());
    }
  }
  return echo.status == kEchoSuccess ? 1 : 0;
}
