// Which program holds the UDP port a DHCP server could not bind, from the socket table as
// `ss -H -u -a -n -p` prints it.
#pragma once

#include <cstdint>
#include <string>

// The program named by the first line of `table` whose local address conflicts with a bind
// of `port` on `address` and `interface_name`: that address or the wildcard, tied to no
// device or to that interface. Cut to 259 characters; "" when no line does.
std::string PortBlockerInSocketTable(const std::string& table, const std::string& address,
                                     const std::string& interface_name, uint16_t port);

// Runs ss (at most 10 s) into an output file of this lookup's own under "Temp", so that
// servers failing at the same time never read each other's, and reads at most 63,900 bytes
// of it. "" when ss could not run or nothing holds the port.
std::string FindPortBlocker(const std::string& address, const std::string& interface_name, uint16_t port);
