// PASV replies come from the FTP server: any bytes must give either nothing or a dotted
// address and a port in range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "erp/ftp_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reply(reinterpret_cast<const char*>(data), size);
  std::string host;
  int port = -1;
  if (ParsePassiveReply(reply, host, port)) {
    if (port < 0 || port > 65535 || host.size() < 7 || host.size() > 15) __builtin_trap();
  }
  return 0;
}
