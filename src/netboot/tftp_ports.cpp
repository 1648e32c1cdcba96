#include "netboot/tftp_ports.h"

#include "foundation/ini.h"
#include "netboot/dhcp_settings.h"

TftpPorts LoadTftpPorts() {
  TftpPorts ports;
  auto text = LoadSettingsText("config/hosts.ini");
  if (!text) return ports;
  ReadNetbootPort(*text, "TFTP_PORT", ports.tftp);
  ReadNetbootPort(*text, "HTTP_BOOT_PORT", ports.http_boot);
  // 0 gives every slot a free port of its own, so that servers side by side (tests) never
  // share a range.
  int32_t slots = ports.slots;
  if (GetIniValue(*text, "[NETBOOT]", "TFTP_SLOT_PORT", slots) && slots >= 0 && slots <= 65535 - 99) {
    ports.slots = static_cast<uint16_t>(slots);
  }
  return ports;
}
