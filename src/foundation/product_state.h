// What the product is doing now, read by every subsystem: the operating mode (network boot,
// Chromebooks or Macs) and whether client-link sessions take work. Both change while
// threads read them, so both are atomic.
#pragma once

#include <atomic>

enum ServerMode { kModePxe = 0, kModeChromebook = 1, kModeApple = 2 };

struct ProductState {
  std::atomic<int> active_server{kModePxe};  // a ServerMode
  std::atomic<bool> sockets_enabled{false};  // sessions accept commands
};

ProductState& Product();
