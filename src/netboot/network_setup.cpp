/*
 * Prepares this machine for the bench and reports its ports. AutoConfigureIP stops the DHCP
 * servers and shows each phase in every server's adapter status. Only as root, it then runs the ip
 * commands from AddressCommands and loads the nft ruleset from BenchFirewallRules through
 * RunSetupCommand, and it always ends by rescanning the adapters and starting the servers again.
 * RunSetupCommand uses the runner stored by SetSetupCommandRunner, shared under runner_mutex, or
 * else RunProcess. InstallPXEConfig and NetworkPortsReport stand apart: one makes the TFTP folders
 * and runs the share-setup program, the other writes and opens the ports text.
 */
#include "netboot/network_setup.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "netboot/adapter_scan.h"
#include "netboot/dhcp_server.h"
#include "netboot/dhcp_service.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/state.h"

namespace {

// Written, loaded with nft -f and deleted within one AutoConfigureIP run.
constexpr const char* kFirewallFile = "Temp/hbserver_bench.nft";

std::mutex runner_mutex;
std::function<SpawnResult(const std::vector<std::string>&)> command_runner;

SpawnResult RunSetupCommand(const std::vector<std::string>& argv) {
  // The runner is copied under the lock and called outside it, so a slow command never holds
  // runner_mutex and a concurrent SetSetupCommandRunner cannot swap the function mid-call. Without
  // a runner, output goes to Temp/netsh_ip.txt, which AutoConfigureIP deletes.
  std::function<SpawnResult(const std::vector<std::string>&)> runner;
  {
    std::lock_guard<std::mutex> lock(runner_mutex);
    runner = command_runner;
  }
  return runner ? runner(argv) : RunProcess(argv, 24000, fs::Resolve("Temp/netsh_ip.txt"));
}

// Every server gets the same status text, then the console is told the server panel changed so the
// new text is drawn.
void SetAllAdapterStatus(const std::string& text) {
  for (int i = 0; i < DhcpServerCount(); ++i) GetDhcpServer(i).SetAdapterStatus(text);
  GetConsole().PanelChanged("server");
}

// One fixed-width report line: service padded to 20 characters, direction and protocol to 8.
std::string Row(const char* service, const char* direction, const char* protocol, const char* port) {
  return FormatText("%-20s %-8s %-8s %s\n", service, direction, protocol, port);
}

}  // namespace

void InstallPXEConfig() {
  WriteLog("Install PXE Config!\n", 1);
  fs::CreateDirectories("TFTP\\x86\\sources");
  fs::CreateDirectories("TFTP\\x64\\sources");
  fs::CreateDirectories("TFTP\\arm64\\sources");
  const std::string& folder = State().override_folder;
  const std::string program = GetHosts().setup_share;
  // The folders are made before either check, so they exist even when the share setup is skipped.
  if (folder.empty()) {
    WriteLog("No MERVO_override folder beside the server folder: the clients' share is not set up\n", 1);
    return;
  }
  // The share program runs only when it is configured and the process is root; otherwise the step
  // is logged and skipped.
  if (program.empty() || ::geteuid() != 0) {
    WriteLog("The user 'wipe' and the MERVO_override share are made by scripts/setup-share, run as root\n", 1);
    return;
  }
  SpawnResult r = RunProcess({program, fs::Resolve(folder)}, 60000, fs::Resolve("Temp/setup_share.txt"));
  std::string output;
  // The program's output is logged in full and, on failure, shown to the operator, falling back to
  // the program name when it printed nothing.
  fs::ReadText("Temp/setup_share.txt", output);
  WriteLog(output, 0);
  if (!r.started || r.exit_code != 0) {
    WriteLogF(1, "%s failed (exit %d)\n", program.c_str(), r.exit_code);
    GetConsole().Notify("Add User error!", output.empty() ? program + " failed" : output);
  }
}

std::vector<std::vector<std::string>> AddressCommands(const std::vector<NetAdapter>& adapters) {
  std::vector<std::vector<std::string>> commands;
  for (const NetAdapter& a : adapters) {
    if (!a.selected_for_change) continue;
    commands.push_back({"ip", "-4", "addr", "flush", "dev", a.name});
    if (a.dhcp_state == kAdapterStatic && a.ipv4 != "0.0.0.0") {
      commands.push_back({"ip", "addr", "add", a.ipv4 + "/16", "dev", a.name});
      commands.push_back({"ip", "link", "set", a.name, "up"});
    }
  }
  return commands;
}

std::string BenchFirewallRules(const std::vector<std::string>& interfaces) {
  // Adding and then deleting the table removes any earlier ruleset whether or not it existed,
  // since adding an existing table is not an error. With no interfaces, only this removal is
  // loaded.
  std::string out = "add table inet hbserver_bench\ndelete table inet hbserver_bench\n";
  if (interfaces.empty()) return out;
  std::string set;
  // Builds the quoted set: {eth1, eth2} gives "eth1", "eth2".
  for (const std::string& name : interfaces) set += (set.empty() ? "\"" : ", \"") + name + "\"";
  out += "table inet hbserver_bench {\n";
  out += "  chain input {\n";
  // The chain's policy is accept, so it drops nothing itself; its rules only accept the bench
  // ports arriving on the listed interfaces.
  out += "    type filter hook input priority filter - 1; policy accept;\n";
  out += "    iifname { " + set + " } udp dport { 67, 69, 137, 138, 4011, 42000-42099 } accept\n";
  out += "    iifname { " + set + " } tcp dport { 80, 139, 445, 12060-12099 } accept\n";
  out += "  }\n}\n";
  return out;
}

void AutoConfigureIP(std::vector<NetAdapter> adapters) {
  DHCP_StopServers();
  SetAllAdapterStatus("Stopping Servers");
  Sleep(2500);
  SetAllAdapterStatus("Changing IP Addresses");
  // Without root the addresses and firewall are left alone, but the rescan and restart below still
  // run.
  if (::geteuid() != 0) {
    GetConsole().Notify("Administrator warning",
                        "This Auto-IP configuration can only be done in Administrator mode\r\nFollow instructions in "
                        "DHCP_manual");
    GetConsole().OpenDocument("HOWTO_DHCP_Manual.txt");
  } else {
    WriteLog("\nAdministrator Access rights verified\n\nSetting IP address\n", 0);
    fs::CreateDirectories("Temp");
    for (const auto& argv : AddressCommands(adapters)) {
      SpawnResult r = RunSetupCommand(argv);
      if (!r.started || r.exit_code != 0) WriteLogF(1, "%s %s failed\n", argv[0].c_str(), argv[2].c_str());
    }
    ::remove(fs::Resolve("Temp/netsh_ip.txt").c_str());
    std::vector<std::string> bench;
    // The firewall covers every wanted static adapter, not only those changed in this run.
    for (const NetAdapter& a : adapters) {
      if (a.status_wanted && a.dhcp_state == kAdapterStatic) bench.push_back(a.name);
    }
    WriteLog("Opening the bench ports in the firewall\n", 0);
    // If the ruleset cannot be saved, nft is not run; the file is removed afterwards either way.
    if (fs::SaveFile(kFirewallFile, BenchFirewallRules(bench))) {
      SpawnResult r = RunSetupCommand({"nft", "-f", fs::Resolve(kFirewallFile)});
      if (!r.started || r.exit_code != 0) WriteLog("nft could not load the bench firewall rules\n", 1);
    }
    ::remove(fs::Resolve(kFirewallFile).c_str());
    ::remove(fs::Resolve("Temp/netsh_ip.txt").c_str());
  }
  Sleep(2000);
  SetAllAdapterStatus("Restarting Servers");
  Sleep(1500);
  // The rescan picks up the new addresses before DHCP_Start, and the empty status at the end
  // clears the progress text.
  ScanNetworkAdapters();
  GetConsole().PanelChanged("server");
  WriteLog("\n-----------------------------------------------\n\n", 0);
  DHCP_Start();
  SetAllAdapterStatus("");
}

void SetSetupCommandRunner(std::function<SpawnResult(const std::vector<std::string>&)> runner) {
  // Shares runner_mutex with RunSetupCommand; a command already running when the runner changes
  // finishes with the old one.
  std::lock_guard<std::mutex> lock(runner_mutex);
  command_runner = std::move(runner);
}

std::string NetworkPortsText() {
  std::string out = "\nPXE-network ports referrs to the network port which connects to a LAN and the bootable clients\n";
  out += "All other ports refer to the corporate/internet connected port.\n";
  out += "Not every port will be in use by all customers.\n";
  out += "\n\nPXE-network ports\n====================\n";
  // The ranges are the ones the server really listens on: 40 client-link sessions and
  // 100 TFTP transfer ports.
  out += Row("HB service", "IN", "TCP", "12060-12099");
  out += Row("SMB file sharing", "IN/OUT", "UDP/TCP", "445");
  out += Row("SMB file sharing", "IN/OUT", "UDP/TCP", "135-139");
  out += Row("DHCP", "IN", "UDP", "67");
  out += Row("DHCP", "OUT", "UDP", "68");
  out += Row("BSDP", "IN", "UDP", "4011");
  out += Row("TFTP", "IN", "UDP", "69");
  out += Row("TFTP", "IN", "UDP", "42000-42099");
  out += Row("TFTP", "OUT", "UDP", "varies, client specified, often 20000+");
  out += Row("HTTP boot", "IN", "TCP", "80");
  out += Row("TightVNC remote", "OUT", "TCP", "5800");
  out += Row("TightVNC remote", "OUT", "TCP", "5900");
  out += "\n\nUpdating ports\n====================\n";
  out += Row("Updates", "OUT", "TCP", "443 (HTTPS)");
  out += Row("Updates", "OUT", "TCP", "80 (HTTP)");
  out += "\n\nDatabase ports\n====================\n";
  out += Row("SQL Database", "OUT", "TCP", "1433 (your host)");
  out += Row("MySQL Database", "OUT", "TCP", "3306 (your host)");
  out += "\n\nERP ports\n====================\n";
  out += Row("Makor", "OUT", "TCP", "???");
  out += Row("Razor TFTP", "OUT", "TCP", "???");
  out += Row("Razor new", "OUT", "TCP", "???");
  out += "\n--------------------------------------------------------------------------------\n";
  // The advice below is fixed text; its sample address and hex are written out, not computed from
  // this server's settings.
  out += "Sites that run their own DHCP server:\n";
  out += "  Disable DHCP/TFTP on the DHCP tab (or use \"Enable TFTP only\"), then either\n";
  out += "  - add the vendor-specific option 43 to your DHCP server, holding sub-option bb, one length byte\n";
  out += "    and this server's address in ASCII (for 10.100.1.2: bb0a31302e3130302e312e32); several such\n";
  out += "    fields may be stacked one after the other; or\n";
  out += "  - build a bootable USB stick with networking and this server's address; or\n";
  out += "  - use this DHCP server without its TFTP and a USB stick built from the \"PXE_MERVO_override\" folder.\n";
  return out;
}

void NetworkPortsReport() {
  // Temp is made first for the save; when the save fails, nothing is opened.
  fs::CreateDirectories("Temp");
  if (!fs::SaveText("Temp/NetworkPorts.txt", NetworkPortsText())) {
    WriteLog("Could not write Temp/NetworkPorts.txt\n", 1);
    return;
  }
  GetConsole().OpenDocument(fs::Resolve("Temp/NetworkPorts.txt"));
}
