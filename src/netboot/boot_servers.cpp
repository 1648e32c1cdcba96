#include "netboot/boot_servers.h"

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/log.h"
#include "netboot/boot_progress.h"
#include "netboot/dhcp_server.h"
#include "netboot/http_boot.h"
#include "netboot/tftp_ports.h"
#include "netboot/tftp_server.h"
#include "platform/state.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a start or TFTP_StopServers waits for the servers it stops.
constexpr std::chrono::seconds kStopWait{5};

// The servers of one DHCP server.
struct Running {
  int server = -1;
  std::shared_ptr<TftpServer> tftp;
  std::shared_ptr<HttpBootServer> http;
  bool Empty() const { return !tftp && !http; }
};

struct BootServers {
  std::mutex mutex;  // guards what follows; never held while a server starts or stops
  std::array<Running, kMaxDhcpServers> running;
  std::array<std::string, kMaxDhcpServers> status;
  // Moves with every stop of all servers: a start that began before it keeps nothing.
  uint64_t generation = 0;
  std::vector<Running> stopping;  // asked to stop, not ended yet
};

BootServers& Servers() {
  static BootServers servers;
  return servers;
}

void AskToStop(const Running& r) {
  if (r.http) r.http->RequestStop();
  if (r.tftp) r.tftp->RequestStop();
}

std::chrono::milliseconds Left(Clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// Waits until `deadline` for both servers; true when both ended.
bool Ended(const Running& r, Clock::time_point deadline) {
  bool ended = !r.http || r.http->Join(Left(deadline));
  return (!r.tftp || r.tftp->Join(Left(deadline))) && ended;
}

// Files what became of servers that were asked to stop: the status of an ended TFTP server
// (unless a new one runs there), or a place among those still to be waited for.
void Settle(BootServers& all, const Running& r, bool ended) {
  if (!ended) {
    all.stopping.push_back(r);
  } else if (r.tftp && all.running[r.server].Empty()) {
    all.status[r.server] = r.tftp->Status();
  }
}

// Stops `r` within the stop wait.
void StopNow(const Running& r) {
  if (r.Empty()) return;
  AskToStop(r);
  bool ended = Ended(r, Clock::now() + kStopWait);
  BootServers& all = Servers();
  std::lock_guard<std::mutex> lock(all.mutex);
  Settle(all, r, ended);
}

// Every running server goes to the stopping list and is asked to stop.
void AskAllToStop() {
  BootServers& all = Servers();
  std::vector<Running> asked;
  {
    std::lock_guard<std::mutex> lock(all.mutex);
    ++all.generation;
    for (Running& r : all.running) {
      if (r.Empty()) continue;
      all.stopping.push_back(r);
      r = Running{};
    }
    asked = all.stopping;
  }
  for (const Running& r : asked) AskToStop(r);
}

// Waits within `timeout` for the servers of the stopping list; true when none is left.
bool JoinStopping(std::chrono::milliseconds timeout) {
  BootServers& all = Servers();
  std::vector<Running> waiting;
  {
    std::lock_guard<std::mutex> lock(all.mutex);
    waiting.swap(all.stopping);
  }
  Clock::time_point deadline = Clock::now() + timeout;
  std::vector<bool> ended;
  for (const Running& r : waiting) ended.push_back(Ended(r, deadline));
  std::lock_guard<std::mutex> lock(all.mutex);
  for (size_t i = 0; i < waiting.size(); ++i) Settle(all, waiting[i], ended[i]);
  return all.stopping.empty();
}

class AllBootServers final : public Service {
 public:
  bool Start() override { return true; }
  void RequestStop() override { AskAllToStop(); }
  bool Join(std::chrono::milliseconds timeout) override { return JoinStopping(timeout); }
};

TftpSettings SettingsOf(int server) {
  DhcpServerConfig config = GetDhcpServer(server).Config();
  NetbootGlobals globals = GetNetbootGlobals();
  TftpPorts ports = LoadTftpPorts();
  TftpSettings settings;
  settings.address = config.address;
  settings.port = ports.tftp;
  settings.slot_base_port = ports.slots;
  settings.root = State().server_folder.empty() ? "." : State().server_folder;
  settings.images = TftpImages{config.tftp_x86_image, config.tftp_x64_image, config.tftp_arm64_image};
  settings.window_setting = globals.windowsize;
  settings.jumbo = globals.jumbo;
  settings.log_level = config.tftp_log_level;
  settings.live = [server](TftpSettings& now) {
    DhcpServerConfig c = GetDhcpServer(server).Config();
    NetbootGlobals g = GetNetbootGlobals();
    now.images = TftpImages{c.tftp_x86_image, c.tftp_x64_image, c.tftp_arm64_image};
    now.window_setting = g.windowsize;
    now.jumbo = g.jumbo;
    now.log_level = c.tftp_log_level;
  };
  return settings;
}

}  // namespace

int TFTP_Start_Server(int server) {
  if (server < 0 || server >= kMaxDhcpServers) return 0;
  BootServers& all = Servers();
  Running old;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(all.mutex);
    generation = all.generation;
    old = all.running[server];
    all.running[server] = Running{};
  }
  StopNow(old);

  TftpSettings settings = SettingsOf(server);
  Running fresh;
  fresh.server = server;
  auto tftp = std::make_shared<TftpServer>(
      settings, [server](uint32_t ip, const std::string& status) { ReportBootProgress(server, ip, status); });
  bool started = tftp->Start();
  std::string status = tftp->Status();
  if (started) fresh.tftp = tftp;
  if (GetDhcpServer(server).running.load() != 1) {
    status = "HTTP exiting due to DHCP status";
    WriteLogF(0, "%s: HTTP exiting due to DHCP status\n", settings.address.c_str());
  } else {
    HttpBootSettings http_settings;
    http_settings.address = settings.address;
    http_settings.port = LoadTftpPorts().http_boot;
    http_settings.root = settings.root;
    http_settings.images = settings.images;
    auto http = std::make_shared<HttpBootServer>(http_settings, MarkAppleClient);
    if (http->Start()) fresh.http = http;
  }

  bool kept = false;
  {
    std::lock_guard<std::mutex> lock(all.mutex);
    // A stop of all servers, or another start of this one, came first: it wins.
    if (all.generation == generation && all.running[server].Empty()) {
      all.running[server] = fresh;
      all.status[server] = status;
      kept = true;
    }
  }
  if (!kept) StopNow(fresh);
  return started && kept ? 1 : 0;
}

void TFTP_StopServers() {
  AskAllToStop();
  JoinStopping(kStopWait);
}

std::string TftpStatus(int server) {
  if (server < 0 || server >= kMaxDhcpServers) return {};
  BootServers& all = Servers();
  std::shared_ptr<TftpServer> tftp;
  std::string status;
  {
    std::lock_guard<std::mutex> lock(all.mutex);
    tftp = all.running[server].tftp;
    status = all.status[server];
  }
  if (tftp) return tftp->Status();
  return status.empty() ? "TFTP not running" : status;
}

bool TftpServing(int server) {
  if (server < 0 || server >= kMaxDhcpServers) return false;
  BootServers& all = Servers();
  std::lock_guard<std::mutex> lock(all.mutex);
  const std::shared_ptr<TftpServer>& tftp = all.running[server].tftp;
  return tftp && tftp->Ready() && !tftp->Stopping();
}

Service& BootServersService() {
  static AllBootServers service;
  return service;
}
