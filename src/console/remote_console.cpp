/*
 * Checks, in a fixed order, whether the console may listen on an address other hosts reach, and
 * returns the first reason it may not. Each reason ends with the loopback address and port used
 * instead. The checks are: a wildcard or empty address, an address that is not an IPv4 literal,
 * operator accounts not loaded, and Administrator missing or still using the shipped password.
 */
#include "console/remote_console.h"

#include <arpa/inet.h>

#include "operators/operators.h"
#include "operators/password_hash.h"

std::string RemoteConsoleRefusal(const std::string& address, uint16_t port) {
  const std::string refused = "The console is not opened on " + address + ": ";
  const std::string instead = " The console listens on http://127.0.0.1:" + std::to_string(port) + "/ instead.";
  in_addr ipv4{};
  in6_addr ipv6{};
  const bool wildcard = (inet_pton(AF_INET, address.c_str(), &ipv4) == 1 && ipv4.s_addr == INADDR_ANY) ||
                        (inet_pton(AF_INET6, address.c_str(), &ipv6) == 1 && IN6_IS_ADDR_UNSPECIFIED(&ipv6));
  if (wildcard || address.empty()) {
    return refused +
           "a bench-floor console needs the bench-side address of this host in config/console.ini "
           "([CONSOLE] ADDRESS), not a wildcard: its certificate and the pages' origin are for that one "
           "address, so nobody could log in to a console on every address." +
           instead;
  }
  // Anything that is not a dotted IPv4 literal is refused here, including IPv6 addresses and host
  // names.
  if (inet_pton(AF_INET, address.c_str(), &ipv4) != 1) {
    return refused + "the console listens on an IPv4 address of this host; set the bench-side one in "
                     "config/console.ini ([CONSOLE] ADDRESS)." +
           instead;
  }
  if (!OperatorsLoaded()) return refused + "the operator accounts are not loaded." + instead;
  std::optional<OperatorAccount> administrator = FindOperator(kAdministrator);
  // A missing Administrator account is refused just like one whose stored hash still matches
  // kShippedPassword.
  if (!administrator || PasswordMatches(administrator->hash, kAdministrator, kShippedPassword)) {
    return refused +
           "the bench-floor console needs Administrator's password changed first (it is still the one the "
           "server ships with). Change it on the loopback console (Operator menu, Operators: Administrator, "
           "Password), then restart the server." +
           instead;
  }
  // "" means the console may start on this address.
  return {};
}
