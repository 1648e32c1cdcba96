// The network-boot part of the server panel as a model free of any toolkit: the adapter
// list, the servers with their settings and status, the client list, and the commands the
// operator gives. The console maps it onto its pages; tests drive it directly.
#pragma once

#include <string>
#include <vector>

#include "netboot/client_list.h"
#include "platform/service.h"

struct NetbootServerView {
  int index = 0;
  std::string address;
  std::string adapter_status;
  std::string dhcp_status;
  int adapter_mode = 0;
  int connected = 0;
  int running = 0;
  int autostart = 0;
};

struct NetbootSettingRow {
  std::string label;
  std::string value;
  std::string text;  // label and value as the list shows them ("%-35s %s")
};

struct NetbootAdapterView {
  std::string description;  // shortened as the list shows it
  std::string kind;         // "Static", "Dynamic" or "DHCP"
  std::string address;
  std::string use;          // "Active", "Inactive" or "" (no server on it)
};

enum class AdapterChoice { kDynamicNoServers, kStaticNoServers, kActive, kInactive };

class NetbootPanel {
 public:
  // The adapters of the last scan, and the same as list rows ("%-41s %-10s %-15s %s").
  std::vector<NetbootAdapterView> AdapterViews() const;
  std::vector<std::string> AdapterRows() const;
  // The address the Update of adapter `adapter` suggests for a static choice.
  std::string SuggestedAddress(int adapter) const;
  // Sets the adapter's address and server as chosen, saves the settings and runs the
  // automatic IP configuration in the background. False for a bad index or address.
  bool UpdateAdapter(int adapter, AdapterChoice choice, const std::string& address);
  // True while the automatic IP configuration or the reservations ping still runs.
  bool BackgroundRunning() const;

  std::vector<NetbootServerView> Servers() const;
  // The settings list of `server`; empty for an index that is not configured.
  std::vector<NetbootSettingRow> SettingRows(int server) const;
  // The text shown when no server is configured, else "".
  std::string AutoconfigureHint() const;

  // Global mode: 0 "Disable DHCP/TFTP", 1 "Enable DHCP/TFTP", 2 "Enable DHCP only", 3 "Enable
  // TFTP only". Setting it saves the settings at once.
  int GlobalMode() const;
  static std::string GlobalModeName(int mode);
  void SetGlobalMode(int mode);

  // Setting edits of `server`; each saves the settings. False when refused or invalid.
  bool SetRange(int server, const std::string& lower, const std::string& upper);
  bool SetGateway(int server, const std::string& gateway);
  bool SetDhcpLogLevel(int server, int level);
  bool SetTftpLogLevel(int server, int level);
  // `arch` 0 x86, 1 x64, 2 arm64; the choices are the WIM files of its sources folder.
  bool SetImage(int server, int arch, const std::string& name);
  std::vector<std::string> ImageChoices(int arch) const;
  bool SetWindowsize(int value);  // 0, 1, 4 or 8
  bool SetJumbo(int value);       // 0, 4 or 8

  // Client list of the chosen server: caption, heading and the rows it shows.
  std::string ClientCaption() const;
  std::string ClientHeading() const;
  std::vector<std::string> ClientLines(int server) const;
  // The rows behind ClientLines.
  std::vector<ClientRow> ClientTableRows(int server) const;

  // Main-window actions.
  void PingReservedSystemsAsk();  // asks in PXE mode; runs in the background
  void NetworkPortsReport();
  bool SetBootSteps(bool driver_injection, bool imaging_injection);
};

// The client-list refresher: every 800 ms a change of the rows (or 40 wake-ups without
// one) tells the console to rebuild the list.
Service& ClientListRefresher();
