// The host and port an FTP server setting names.
#include "erp/ftp_client.h"
#include "foundation/hosts.h"

void SplitFtpHost(const std::string& text, std::string& host, int& port, int default_port) {
  host = text;
  port = default_port;
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || text.find(']', colon) != std::string::npos) return;
  host = text.substr(0, colon);
  if (const uint16_t number = PortNumber(text.substr(colon + 1)); number != 0) port = number;
}
