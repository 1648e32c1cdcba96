// Setting this machine up for the bench: the first-run PXE installation, the addresses of
// the bench adapters with the firewall opened for the bench ports (AutoConfigureIP), and
// the network-ports report.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "netboot/adapters.h"
#include "platform/process.h"

// First run: the TFTP source folders, and the clients' account and share through the
// configured SETUP_SHARE program ([PROGRAMS] of "config/hosts.ini"), which needs root.
void InstallPXEConfig();

// The argument lists that give each adapter marked for change its address: static ones
// the typed address with mask 255.255.0.0, dynamic ones none (a DHCP client takes over).
std::vector<std::vector<std::string>> AddressCommands(const std::vector<NetAdapter>& adapters);
// The nft ruleset that opens the bench ports (DHCP, BSDP, TFTP and its transfer ports,
// HTTP boot, SMB, the client link) on `interfaces` only, replacing an earlier one.
std::string BenchFirewallRules(const std::vector<std::string>& interfaces);

// Stops the servers, sets the adapters' addresses, opens the firewall for the bench
// interfaces, rescans and starts the servers again. Runs on a thread of its own.
void AutoConfigureIP(std::vector<NetAdapter> adapters);

// Replaces how the setup commands (ip, nft) run (tests); an empty function restores
// RunProcess.
void SetSetupCommandRunner(std::function<SpawnResult(const std::vector<std::string>& argv)> runner);

// The text of "Temp/NetworkPorts.txt".
std::string NetworkPortsText();
// Writes "Temp/NetworkPorts.txt" and shows it to the operator.
void NetworkPortsReport();
