/*
 * Fills 16 bytes from getrandom, retrying on EINTR and after short reads, and writes them as 32
 * lowercase hex digits; nullopt when getrandom fails.
 */
#include "console/session_token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

std::optional<std::string> NewSessionToken() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    got += static_cast<size_t>(n);
  }
  std::string token;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    token += hex;
  }
  return token;
}
