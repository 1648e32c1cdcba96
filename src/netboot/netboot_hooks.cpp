/*
 * Holds one process-wide hook table, built on first use; the notify wrappers call a hook only when
 * it is set.
 */
#include "netboot/netboot_hooks.h"

NetbootHooks& GetNetbootHooks() {
  static NetbootHooks hooks;
  return hooks;
}

void NotifyMonitor(const std::string& address) {
  if (GetNetbootHooks().monitor_changed) GetNetbootHooks().monitor_changed(address);
}

void MonitorChangeScan() {
  if (GetNetbootHooks().monitor_change_scan) GetNetbootHooks().monitor_change_scan();
}
