// What later parts hook into a DHCP server's start. Set while the program is put together,
// before any server starts.
#pragma once

#include <functional>

struct NetbootHooks {
  // Starts the TFTP server of a server index; empty: TFTP is not served.
  std::function<void(int)> start_tftp_server;
};
NetbootHooks& GetNetbootHooks();
