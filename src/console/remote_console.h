// Whether the console may listen where other hosts reach it (the bench floor): only once the
// operator accounts are loaded and Administrator no longer has the password every server
// ships with, since the pages there are open to anyone who can type that password.
#pragma once

#include <cstdint>
#include <string>

// "" when a console on `address` may start; else why not and how to make it so, for the
// operator (the console then listens on loopback, `port`, instead). Only one IPv4 address of
// this host will do: a wildcard or a name is refused.
std::string RemoteConsoleRefusal(const std::string& address, uint16_t port);
