/*
 * Runs the life of one DHCP server thread. DHCP_init_port checks the adapter mode and waits for
 * link, then PrepareDhcp opens the sockets. PrepareDhcp also builds the client table and
 * reservations before setting running to 1. DHCP_ServerThread then receives and handles one
 * datagram at a time until the stop token or the servers-running flag ends it. After that,
 * DHCP_init_port closes the sockets, resets running, adapter mode and status, and saves changed
 * reservations. Status changes are shown by telling the console that the server panel changed.
 */
#include "netboot/dhcp_server_thread.h"

#include <cerrno>
#include <memory>
#include <string>

#include "foundation/log.h"
#include "netboot/adapter_scan.h"
#include "netboot/boot_config.h"
#include "netboot/dhcp_reply.h"
#include "netboot/netboot_hooks.h"
#include "netboot/port_blocker.h"
#include "netboot/reservation_saves.h"
#include "netboot/wait.h"
#include "platform/console.h"

namespace {

// Both the thread's own stop token and the global flag must allow serving; the receive loop checks
// this before and after each receive.
bool Serving(const std::atomic<bool>& stop) { return !stop.load() && ServersRunning().load(); }

void RefreshStatus() { GetConsole().PanelChanged("server"); }

// Only a found program name replaces the status line; when none is found, the caller's bind-error
// status stays.
void ReportBlocker(DhcpServer& s, const std::string& address, uint16_t port) {
  const std::string name = FindPortBlocker(address, s.InterfaceName(), port);
  if (name.empty()) {
    std::string text = FormatText("Nothing seems to be currently blocking %s", address.c_str());
    WriteLog(text + "\n", 1);
    GetConsole().Notify("No existing binding?", text);
    return;
  }
  std::string text = FormatText("%s seems to be currently blocking %s", name.c_str(), address.c_str());
  WriteLog(text + "\n", 1);
  GetConsole().Notify("Existing DHCP binding", text);
  s.SetDhcpStatus(FormatText("DHCP Port %d can't bind (%s)", port, name.c_str()));
}

// Opens the sockets and lays out the address plan; null when the server cannot serve.
std::unique_ptr<DhcpPacketIo> PrepareDhcp(DhcpServer& s, int index) {
  const DhcpServerConfig cfg = s.Config();
  const NetbootPorts ports = GetNetbootGlobals().ports;
  WriteLogF(1, "%s : Create DHCP sockets\n", cfg.address.c_str());
  // Cleared while the sockets open and the table is built, so the pool scans skip this server
  // until it is ready.
  s.running.store(0);
  DhcpSocketsResult opened = OpenServerSockets(s.InterfaceName(), Ipv4Value(cfg.octets), ports.dhcp, ports.bsdp);
  // A nonzero create error means no socket was made; otherwise the failure was a bind, and only an
  // address-in-use bind looks for the blocking program.
  if (!opened.io) {
    if (opened.create_error != 0) {
      s.SetDhcpStatus("DHCP Socket Creation problem.");
      WriteLogF(1, "Failed to Create Socket (WSAerror %d)\n", opened.create_error);
    } else {
      s.SetDhcpStatus(FormatText("DHCP Port %d can't bind (WSAerror %d)", ports.dhcp, opened.bind_error));
      WriteLogF(1, "Warning: %s UDP Port %d can't bind (WSAerror %d)\n", cfg.address.c_str(), ports.dhcp,
                opened.bind_error);
      if (opened.bind_error == EADDRINUSE) ReportBlocker(s, cfg.address, ports.dhcp);
    }
    RefreshStatus();
    return nullptr;
  }
  // A BSDP socket failure is only logged; the server still serves DHCP, and the status names the
  // DHCP port alone.
  if (opened.bsdp_create_error != 0) {
    WriteLogF(1, "Failed to Create binl Socket (WSAerror %d)\n", opened.bsdp_create_error);
  } else if (opened.bsdp_bind_error != 0) {
    DhcpLog(s, 1, FormatText("%s: UDP Port %d can't bind (WSAerror %d)\n", cfg.address.c_str(), ports.bsdp,
                             opened.bsdp_bind_error));
  }
  s.SetDhcpStatus(opened.io->HasBsdp() ? FormatText("DHCP Ready on port %d / %d", ports.dhcp, ports.bsdp)
                                       : FormatText("DHCP Ready on port %d", ports.dhcp));
  WriteLogF(1, "%s: %s\n", cfg.address.c_str(), s.DhcpStatus().c_str());
  RefreshStatus();
  // The switch list, client table and reservations are all loaded before running becomes 1, so
  // request handling and scans see a complete table.
  LoadSwitchList(index);
  DHCP_BuildClientTable(index);
  WriteLogF(1, "%s: LoadServerReservations(%d)\n", cfg.address.c_str(), index);
  LoadServerReservations(index);
  WriteLogF(1, "%s: TFTP_Start_Server(%d)\n", cfg.address.c_str(), index);
  s.running.store(1);
  return std::move(opened.io);
}

}  // namespace

void DHCP_ServerThread(DhcpServer& s, DhcpPacketIo& io, const std::atomic<bool>& stop) {
  // Only PrepareDhcp sets running to 1, so a call on a server that failed to prepare returns at
  // once.
  if (s.running.load() != 1 || !Serving(stop)) return;
  while (Serving(stop) && !s.Pool().FirstScanDone()) NetbootWait(100, stop);
  uint8_t buffer[kDhcpPacketSize];
  while (Serving(stop)) {
    s.alive.store(1);
    DatagramSource from;
    // The 100 ms receive timeout bounds how long a stop waits; 0 (timeout) loops at once, while a
    // negative result waits 100 ms so a failing socket does not spin.
    int got = io.Receive(100, buffer, sizeof buffer, from);
    // Checked again so a datagram that arrives while stopping is dropped, not answered.
    if (got > 0 && Serving(stop)) {
      DHCP_HandleDatagram(s, buffer, static_cast<size_t>(got), from, io);
      // One request at a time, a quarter second apart: clients retransmit what waits.
      NetbootWait(250, stop);
    } else if (got < 0) {
      NetbootWait(100, stop);
    }
  }
}

void DHCP_init_port(int index, const std::atomic<bool>& stop) {
  DhcpServer& s = GetDhcpServer(index);
  const std::string address = s.Config().address;
  if (s.adapter_mode.load() == kAdapterNoServer) {
    s.SetAdapterStatus("No DHCP/TFTP");
    WriteLogF(1, "%s: No DHCP/TFTP\n", address.c_str());
    RefreshStatus();
    return;
  }
  if (s.adapter_mode.load() == kAdapterDynamicAddress) {
    s.SetAdapterStatus("IP address not Static");
    WriteLogF(1, "%s: IP address not Static\n", address.c_str());
    return;
  }
  if (!s.connected.load()) {
    s.SetAdapterStatus("Disconnected");
    RefreshStatus();
    // Polls the link once a second through DHCP_Test_Connection; if the wait returns false or the
    // flag clears, the thread ends without serving.
    while (!s.connected.load()) {
      if (!NetbootWait(1000, stop) || !ServersRunning().load()) return;
      DHCP_Test_Connection();
    }
  }
  s.SetAdapterStatus("");
  const int mode = GetNetbootGlobals().autostart;
  std::unique_ptr<DhcpPacketIo> io;
  // In TFTP-only mode (3) no sockets open, io stays null and the thread ends right after starting
  // TFTP.
  if (DhcpEnabled(mode)) {
    io = PrepareDhcp(s, index);
    if (!io) return;
  }
  if (TftpEnabled(mode) && GetNetbootHooks().start_tftp_server) GetNetbootHooks().start_tftp_server(index);
  WriteLogF(1, "%s: DHCP_ServerThread(%d)\n", address.c_str(), index);
  // The adapter mode is reset to no-server on the way out, so the next adapter scan must set it
  // again before this server can start.
  if (io) {
    DHCP_ServerThread(s, *io, stop);
    WriteLogF(1, "Closing DHCP %s:%d\n", address.c_str(), GetNetbootGlobals().ports.dhcp);
    io.reset();
    s.running.store(0);
    s.adapter_mode.store(kAdapterNoServer);
    s.SetDhcpStatus("DHCP not running");
    SaveChangedReservations(index, true);
    RefreshStatus();
  }
  WriteLogF(1, "%s: DHCP_init_port(%d) completed\n", address.c_str(), index);
}
