#include "netboot/tftp_ports.h"

#include "foundation/ini.h"
#include "netboot/dhcp_settings.h"

TftpPorts LoadTftpPorts() {
  TftpPorts ports;
  auto text = LoadSettingsText("config/hosts.ini");
  if (!text) return ports;
  ReadNetbootPort(*text, "TFTP_PORT", ports.tftp);
  ReadNetbootPort(*text, "TFTP_SLOT_PORT", ports.slots);
  ReadNetbootPort(*text, "HTTP_BOOT_PORT", ports.http_boot);
  return ports;
}
