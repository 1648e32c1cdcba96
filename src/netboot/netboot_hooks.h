// What later parts hook into network boot: a DHCP server's start, and the system monitor's
// notifications. Set while the program is put together, before any server starts.
#pragma once

#include <functional>
#include <string>

struct NetbootHooks {
  // Starts the TFTP server of a server index; empty: TFTP is not served.
  std::function<void(int)> start_tftp_server;
  // The entry of an address changed ("": any entry may have); empty: no monitor.
  std::function<void(const std::string&)> monitor_changed;
  // After each pass of the DHCP scans: the monitor looks for entries whose changed flag is set.
  std::function<void()> monitor_change_scan;
};

// Calls the hooks when they are set.
void NotifyMonitor(const std::string& address);
void MonitorChangeScan();
NetbootHooks& GetNetbootHooks();
