// The 40-byte bitmap information header a client sends before its screen pixels.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

inline std::string BitmapHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0,
                                uint32_t size = 40) {
  std::string h(40, '\0');
  std::memcpy(&h[0], &size, 4);
  std::memcpy(&h[4], &width, 4);
  std::memcpy(&h[8], &height, 4);
  std::memcpy(&h[14], &bits, 2);
  std::memcpy(&h[16], &compression, 4);
  return h;
}
