#include "netboot/tftp_ports.h"

#include "foundation/hosts.h"

TftpPorts LoadTftpPorts() {
  const HostSettings hosts = GetHosts();
  TftpPorts ports{hosts.tftp_port, hosts.tftp_slot_port, hosts.http_boot_port};
  // Slot n listens on the slot port + n: a base too high for every slot keeps the default.
  if (ports.slots > 65535 - 99) ports.slots = TftpPorts{}.slots;
  return ports;
}
