// What /healthz says of network boot: in PXE mode, the DHCP and TFTP servers that are set to
// run but do not serve (a port that could not be bound, an adapter without link).
#pragma once

#include <string>
#include <vector>

// One configured server as the check sees it.
struct BootServerHealth {
  bool autostart = false;  // its [DHCP_SERVER_n] AutoStart
  bool dhcp_serving = false;  // its receive loop runs
  bool tftp_serving = false;  // its TFTP dispatcher runs
};

// Appends "DHCP server N" / "TFTP server N" (N from 1, as in dhcp.ini) for each server set to
// run whose part does not serve: only in PXE mode (`operating_mode`, a ServerMode), DHCP when
// the global mode (`global_mode`, dhcp.ini AutoStart) serves DHCP, TFTP when it serves TFTP.
void AppendBootServersDown(int operating_mode, int global_mode, const std::vector<BootServerHealth>& servers,
                           std::vector<std::string>& not_running);

// The check of the servers as they run now (AddHealthCheck).
void CheckBootServers(std::vector<std::string>& not_running);
