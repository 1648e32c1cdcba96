#include "netboot/dhcp_service.h"

#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/log.h"
#include "netboot/adapter_scan.h"
#include "netboot/boot_config.h"
#include "netboot/dhcp_reply.h"
#include "netboot/ping.h"
#include "netboot/wait.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace {

constexpr int64_t kSaveDebounceMs = 2000;
constexpr int64_t kSilenceGrace = 60;

struct Runtime {
  std::mutex mutex;
  std::array<std::unique_ptr<WorkerThread>, kMaxDhcpServers> servers;
  std::unique_ptr<WorkerThread> scan;
  std::unique_ptr<WorkerThread> ping;
  DhcpSocketOpener opener;
  // Reservation saving (the scan thread and a stopping server both save): the lease
  // generation last written and when, per server.
  std::mutex save_mutex;
  std::array<uint64_t, kMaxDhcpServers> saved_generation{};
  std::array<int64_t, kMaxDhcpServers> saved_at{};
};

Runtime& GetRuntime() {
  static Runtime runtime;
  return runtime;
}

bool Serving(const std::atomic<bool>& stop) { return !stop.load() && ServersRunning().load(); }

void RefreshStatus() { GetConsole().PanelChanged("server"); }

std::mutex opener_mutex;

DhcpSocketsResult OpenSockets(const std::string& name, uint32_t address, uint16_t dhcp, uint16_t bsdp) {
  DhcpSocketOpener opener;
  {
    std::lock_guard<std::mutex> lock(opener_mutex);
    opener = GetRuntime().opener;
  }
  return opener ? opener(name, address, dhcp, bsdp) : OpenDhcpSockets(name, address, dhcp, bsdp);
}

void ReportBlocker(DhcpServer& s, const std::string& address, uint16_t port) {
  std::string name = FindPortBlocker(port);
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
  s.running.store(0);
  DhcpSocketsResult opened = OpenSockets(s.InterfaceName(), Ipv4Value(cfg.octets), ports.dhcp, ports.bsdp);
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
  LoadSwitchList(index);
  DHCP_BuildClientTable(index);
  WriteLogF(1, "%s: LoadServerReservations(%d)\n", cfg.address.c_str(), index);
  LoadServerReservations(index);
  WriteLogF(1, "%s: TFTP_Start_Server(%d)\n", cfg.address.c_str(), index);
  s.running.store(1);
  return std::move(opened.io);
}

void SaveChangedReservations(int index, bool force) {
  Runtime& rt = GetRuntime();
  std::lock_guard<std::mutex> lock(rt.save_mutex);
  DhcpServer& s = GetDhcpServer(index);
  const uint64_t generation = s.Pool().LeaseGeneration();
  const int64_t now = SteadyNowMs();
  const size_t i = static_cast<size_t>(index);
  if (generation == rt.saved_generation[i]) return;
  if (!force && now - rt.saved_at[i] < kSaveDebounceMs) return;
  if (SaveServerReservations(index)) {
    rt.saved_generation[i] = generation;
    rt.saved_at[i] = now;
  }
}

void ScanThread(const std::atomic<bool>& stop) {
  WriteLogF(1, "Starting DHCP_Find_Next_Free_Slot_thread() %d servers\n", DhcpServerCount());
  while (!stop.load() && DhcpServerCount() == 0) NetbootWait(1000, stop);
  if (stop.load()) return;
  WriteLogF(1, "DHCP_Find_Next_Free_Slot_thread waiting on %d servers configured\n", DhcpServerCount());
  WriteLog("DHCP_Find_Next_Free_Slot_thread ready\n", 1);
  while (NetbootWait(1000, stop)) {
    if (ServersRunning().load()) DHCP_Find_Next_Free_Slot_pass();
  }
}

void PingThread(const std::atomic<bool>& stop) {
  while (NetbootWait(10000, stop)) {
    if (ServersRunning().load()) DHCP_PingSilent_pass();
  }
}

}  // namespace

void DHCP_Find_Next_Free_Slot_pass() {
  const int64_t now = DateNow();
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpServer& s = GetDhcpServer(i);
    if (s.running.load() != 1) continue;
    for (const std::string& address : s.Pool().ScanNextFree(now)) {
      DhcpLog(s, 1, FormatText("Lease for %s has expired and returned to the pool\n", address.c_str()));
    }
    SaveChangedReservations(i, false);
  }
  GetConsole().PanelChanged("monitor");
}

void DHCP_PingSilent_pass() {
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpPool& pool = GetDhcpServer(i).Pool();
    const int first = pool.FirstDynamicIndex();
    std::vector<DhcpClientEntry> entries = pool.CopyEntries();
    for (int k = first; k < static_cast<int>(entries.size()); ++k) {
      const DhcpClientEntry& e = entries[static_cast<size_t>(k)];
      if (e.state != kEntryPxe && e.state != kEntryLinkReporting) continue;
      if (e.last_contact == 0 || DateNow() - e.last_contact <= kSilenceGrace) continue;
      if (PingAddress(e.address, 1000) == 0) {
        const int64_t contact = e.last_contact;
        pool.UpdateEntry(k, [contact](DhcpClientEntry& now) {
          if (now.last_contact != contact) return;  // the client spoke meanwhile
          now.state = kEntryIdle;
          now.changed = 1;
        });
      }
    }
  }
  GetConsole().PanelChanged("monitor");
}

void DHCP_ServerThread(DhcpServer& s, DhcpPacketIo& io, const std::atomic<bool>& stop) {
  if (s.running.load() != 1 || !Serving(stop)) return;
  while (Serving(stop) && !s.Pool().FirstScanDone()) NetbootWait(100, stop);
  uint8_t buffer[kDhcpPacketSize];
  while (Serving(stop)) {
    s.alive.store(1);
    DatagramSource from;
    int got = io.Receive(100, buffer, sizeof buffer, from);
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
    while (!s.connected.load()) {
      if (!NetbootWait(1000, stop) || !ServersRunning().load()) return;
      DHCP_Test_Connection();
    }
  }
  s.SetAdapterStatus("");
  const int mode = GetNetbootGlobals().autostart;
  std::unique_ptr<DhcpPacketIo> io;
  if (DhcpEnabled(mode)) {
    io = PrepareDhcp(s, index);
    if (!io) return;
  }
  if (TftpEnabled(mode) && GetNetbootHooks().start_tftp_server) GetNetbootHooks().start_tftp_server(index);
  WriteLogF(1, "%s: DHCP_ServerThread(%d)\n", address.c_str(), index);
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

void DHCP_StopServers() {
  ServersRunning().store(false);
  Runtime& rt = GetRuntime();
  std::lock_guard<std::mutex> lock(rt.mutex);
  for (auto& worker : rt.servers) {
    if (worker) worker->RequestStop();
  }
  for (auto& worker : rt.servers) {
    if (worker) worker->Join(std::chrono::milliseconds(3000));
    worker.reset();
  }
}

int DHCP_Start() {
  DHCP_StopServers();
  ServersRunning().store(true);
  Sleep(500);
  ScanNetworkAdapters();
  Runtime& rt = GetRuntime();
  {
    std::lock_guard<std::mutex> lock(rt.mutex);
    for (int i = 0; i < DhcpServerCount(); ++i) {
      DhcpServer& s = GetDhcpServer(i);
      s.SetConfig(s.Config());
      s.running.store(0);
      if (s.Config().autostart == 0) continue;
      auto& worker = rt.servers[static_cast<size_t>(i)];
      worker = std::make_unique<WorkerThread>([i](const std::atomic<bool>& stop) { DHCP_init_port(i, stop); });
      worker->Start();
    }
  }
  Sleep(1500);
  std::lock_guard<std::mutex> lock(rt.mutex);
  // Once per process, unless a shutdown of the service ended them.
  if (!rt.scan || !rt.scan->Running()) {
    rt.scan = std::make_unique<WorkerThread>(ScanThread);
    rt.scan->Start();
  }
  if (!rt.ping || !rt.ping->Running()) {
    rt.ping = std::make_unique<WorkerThread>(PingThread);
    rt.ping->Start();
  }
  return 1;
}

std::string FindPortBlocker(uint16_t port) {
  const std::string output = "Temp/hb.txt";
  fs::CreateDirectories("Temp");
  ::remove(fs::Resolve(output).c_str());
  SpawnResult r = RunProcess({"ss", "-H", "-u", "-a", "-n", "-p"}, 10000, fs::Resolve(output));
  std::string text;
  if (!r.started || !fs::ReadText(output, text)) return {};
  if (text.size() > 63900) text.resize(63900);
  const std::string needle = FormatText(":%d ", port);
  size_t line_start = 0;
  while (line_start < text.size()) {
    size_t line_end = text.find('\n', line_start);
    if (line_end == std::string::npos) line_end = text.size();
    std::string line = text.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    if (line.find(needle) == std::string::npos) continue;
    size_t users = line.find("((\"");
    if (users == std::string::npos) continue;
    size_t end = line.find('"', users + 3);
    if (end == std::string::npos) continue;
    return CutText(line.substr(users + 3, end - users - 3), 259);
  }
  return {};
}

void SetDhcpSocketOpener(DhcpSocketOpener opener) {
  std::lock_guard<std::mutex> lock(opener_mutex);
  GetRuntime().opener = std::move(opener);
}

NetbootHooks& GetNetbootHooks() {
  static NetbootHooks hooks;
  return hooks;
}

namespace {

class NetbootThreads : public Service {
 public:
  bool Start() override { return true; }
  void RequestStop() override {
    ServersRunning().store(false);
    Runtime& rt = GetRuntime();
    std::lock_guard<std::mutex> lock(rt.mutex);
    for (auto& worker : rt.servers) {
      if (worker) worker->RequestStop();
    }
    if (rt.scan) rt.scan->RequestStop();
    if (rt.ping) rt.ping->RequestStop();
  }
  bool Join(std::chrono::milliseconds timeout) override {
    const int64_t end = SteadyNowMs() + timeout.count();
    auto left = [end] { return std::chrono::milliseconds(std::max<int64_t>(0, end - SteadyNowMs())); };
    Runtime& rt = GetRuntime();
    std::lock_guard<std::mutex> lock(rt.mutex);
    bool all = true;
    for (auto& worker : rt.servers) {
      if (worker) all = worker->Join(left()) && all;
    }
    if (rt.scan) all = rt.scan->Join(left()) && all;
    if (rt.ping) all = rt.ping->Join(left()) && all;
    return all;
  }
};

}  // namespace

Service& NetbootService() {
  static NetbootThreads service;
  return service;
}
