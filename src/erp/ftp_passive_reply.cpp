// The data address a PASV reply names; the client connects to the control connection's peer
// instead and keeps this only for the log.
#include <cstdio>

#include "erp/ftp_client.h"

bool ParsePassiveReply(const std::string& reply, std::string& host, int& port) {
  size_t open = reply.find('(');
  if (open == std::string::npos) return false;
  int h[4];
  int p[2];
  if (std::sscanf(reply.c_str() + open + 1, "%d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) != 6) {
    return false;
  }
  for (int part : h) {
    if (part < 0 || part > 255) return false;
  }
  if (p[0] < 0 || p[0] > 255 || p[1] < 0 || p[1] > 255) return false;
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", h[0], h[1], h[2], h[3]);
  host = text;
  port = p[0] * 256 + p[1];
  return true;
}
