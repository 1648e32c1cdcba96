#include "netboot/dhcp_service.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "netboot/adapter_scan.h"
#include "netboot/dhcp_server.h"
#include "netboot/dhcp_server_thread.h"
#include "netboot/pool_scans.h"
#include "platform/clock.h"

namespace {

constexpr int64_t kStopWaitMs = 3000;
// Long enough for the slowest end of a server thread: the 10-second lookup of the program
// that holds its port.
constexpr int64_t kLeftoverWaitMs = 15000;

using Worker = std::shared_ptr<WorkerThread>;

// The threads of the service. The mutex guards these pointers only: every join happens on
// copies, with the mutex released.
struct Runtime {
  std::mutex mutex;
  std::array<Worker, kMaxDhcpServers> servers;
  Worker scan;
  Worker ping;
};

Runtime& GetRuntime() {
  static Runtime runtime;
  return runtime;
}

std::array<Worker, kMaxDhcpServers> ServerWorkers() {
  Runtime& rt = GetRuntime();
  std::lock_guard<std::mutex> lock(rt.mutex);
  return rt.servers;
}

// Forgets the worker of `server` once it has ended, unless another has taken its place.
void ForgetEnded(size_t server, const Worker& worker) {
  Runtime& rt = GetRuntime();
  std::lock_guard<std::mutex> lock(rt.mutex);
  if (rt.servers[server] == worker) rt.servers[server].reset();
}

// Waits for the earlier thread of server `i` to end; false (logged) when it has not.
bool EarlierEnded(int i, const Worker& earlier) {
  if (!earlier) return true;
  const std::string address = GetDhcpServer(i).Config().address;
  if (earlier->Running()) WriteLogF(1, "%s: waiting for the previous DHCP_init_port(%d) to end\n", address.c_str(), i);
  if (earlier->Join(std::chrono::milliseconds(kLeftoverWaitMs))) return true;
  WriteLogF(0, "%s: DHCP_init_port(%d) is still ending; the server is not started again\n", address.c_str(), i);
  return false;
}

// Starts a thread for server `i` in place of the ended `earlier`.
void StartServer(int i, const Worker& earlier) {
  auto worker = std::make_shared<WorkerThread>([i](const std::atomic<bool>& stop) { DHCP_init_port(i, stop); });
  Runtime& rt = GetRuntime();
  std::lock_guard<std::mutex> lock(rt.mutex);
  const size_t k = static_cast<size_t>(i);
  if (rt.servers[k] != earlier) return;  // another start got here first
  rt.servers[k] = worker;
  worker->Start();
}

// Starts the scan or ping thread unless one runs (once per process, unless a shutdown of
// the service ended it).
void EnsureRunning(Worker Runtime::*slot, void (*body)(const std::atomic<bool>&)) {
  Runtime& rt = GetRuntime();
  std::lock_guard<std::mutex> lock(rt.mutex);
  Worker& worker = rt.*slot;
  if (worker && worker->Running()) return;
  worker = std::make_shared<WorkerThread>(body);
  worker->Start();
}

class NetbootThreads : public Service {
 public:
  bool Start() override { return true; }
  void RequestStop() override {
    ServersRunning().store(false);
    for (const Worker& w : Workers()) w->RequestStop();
  }
  bool Join(std::chrono::milliseconds timeout) override {
    const int64_t end = SteadyNowMs() + timeout.count();
    bool all = true;
    for (const Worker& w : Workers()) {
      all = w->Join(std::chrono::milliseconds(std::max<int64_t>(0, end - SteadyNowMs()))) && all;
    }
    return all;
  }

 private:
  static std::vector<Worker> Workers() {
    Runtime& rt = GetRuntime();
    std::lock_guard<std::mutex> lock(rt.mutex);
    std::vector<Worker> all;
    for (const Worker& w : rt.servers) {
      if (w) all.push_back(w);
    }
    if (rt.scan) all.push_back(rt.scan);
    if (rt.ping) all.push_back(rt.ping);
    return all;
  }
};

}  // namespace

void DHCP_StopServers() {
  ServersRunning().store(false);
  const std::array<Worker, kMaxDhcpServers> workers = ServerWorkers();
  for (const Worker& w : workers) {
    if (w) w->RequestStop();
  }
  const auto wait = std::chrono::milliseconds(static_cast<int64_t>(static_cast<double>(kStopWaitMs) * SleepScale()));
  for (size_t i = 0; i < workers.size(); ++i) {
    if (workers[i] && workers[i]->Join(wait)) ForgetEnded(i, workers[i]);
  }
}

int DHCP_Start() {
  DHCP_StopServers();
  ServersRunning().store(true);
  Sleep(500);
  // An earlier thread ending after the adapter scan would undo what the scan found.
  const std::array<Worker, kMaxDhcpServers> earlier = ServerWorkers();
  std::array<bool, kMaxDhcpServers> startable{};
  for (int i = 0; i < DhcpServerCount(); ++i) {
    startable[static_cast<size_t>(i)] = EarlierEnded(i, earlier[static_cast<size_t>(i)]);
  }
  ScanNetworkAdapters();
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpServer& s = GetDhcpServer(i);
    s.SetConfig(s.Config());
    s.running.store(0);
    if (s.Config().autostart != 0 && startable[static_cast<size_t>(i)]) StartServer(i, earlier[static_cast<size_t>(i)]);
  }
  Sleep(1500);
  EnsureRunning(&Runtime::scan, DHCP_Find_Next_Free_Slot_thread);
  EnsureRunning(&Runtime::ping, DHCP_PingSilent_thread);
  return 1;
}

Service& NetbootService() {
  static NetbootThreads service;
  return service;
}
