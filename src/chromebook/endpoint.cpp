// Starting and stopping the endpoint: its route "/" on the shared HTTP front of SERVER_IP
// (beside HTTP boot when that serves there too), the timed answers, the slot timer and the
// web-results poller.
#include "chromebook/endpoint.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include "chromebook/endpoint_internal.h"
#include "chromebook/endpoint_slots.h"
#include "chromebook/system_label.h"
#include "clientlink/services.h"
#include "foundation/health.h"
#include "foundation/hosts.h"
#include "foundation/log.h"
#include "foundation/metrics.h"
#include "foundation/modes.h"
#include "foundation/parts.h"
#include "foundation/product_state.h"
#include "foundation/server_settings.h"
#include "platform/clock.h"
#include "platform/service.h"

namespace {

constexpr int64_t kTimerPassMs = 2000;
constexpr int64_t kPollRoundMs = 10000;
// A post is handled with its first 16384 bytes; the rest is read and dropped.
constexpr size_t kPostKept = 16384;

enum class Phase { kStopped, kStarting, kRunning, kStopping };

// Held only to read or swap the fields; never across a wait, a join or a request.
struct Endpoint {
  std::mutex mutex;
  Phase phase = Phase::kStopped;
  std::string server_ip;
  std::shared_ptr<HttpFront> front;  // kept from a stop until the release
  std::shared_ptr<DelayQueue> waits;
  std::unique_ptr<WorkerThread> timer;
  std::unique_ptr<WorkerThread> poller;  // started with the first start, runs until shutdown
};

Endpoint& Ep() {
  static Endpoint endpoint;
  return endpoint;
}

HttpFrontOptions FrontOptions() {
  HttpFrontOptions options;
  options.max_body = kPostKept;
  options.threads = std::max(1u, std::thread::hardware_concurrency());
  options.connection_limit = 512;
  options.per_address_limit = 64;
  options.idle_timeout_seconds = 30;
  return options;
}

// The listener of address:port: the one kept from the last stop when it matches, else the
// shared front of that address:port. Null (with the error code) when it cannot listen there.
std::shared_ptr<HttpFront> Listener(const std::string& address, uint16_t port, int& code) {
  std::shared_ptr<HttpFront> kept;
  {
    std::lock_guard<std::mutex> lock(Ep().mutex);
    kept = std::move(Ep().front);
  }
  if (kept && kept->Address() == address && kept->Port() == port) return kept;
  kept.reset();
  return HttpFront::Shared(address, port, FrontOptions(), &code);
}

bool FailStart(const std::string& url, int code) {
  WriteLogF(0, "  -- Chromebook HttpAddUrl %s failed with %lu \n", url.c_str(), static_cast<unsigned long>(code));
  SetChromebookStatus(FormatText("Chromebook Server Status : NOT Running - HttpAddUrl Failed with code %lu",
                                 static_cast<unsigned long>(code)));
  std::lock_guard<std::mutex> lock(Ep().mutex);
  Ep().phase = Phase::kStopped;
  return false;
}

void StartPoller() {
  std::lock_guard<std::mutex> lock(Ep().mutex);
  if (Ep().poller) return;
  Ep().poller = std::make_unique<WorkerThread>([](const std::atomic<bool>& stop) {
    while (SleepUnlessStopped(kPollRoundMs, stop)) PollWebResults(stop);
  });
  Ep().poller->Start();
}

// Lets the listener go: it closes once no other owner serves on it.
void ReleaseChromebookServer() {
  std::shared_ptr<HttpFront> front;
  std::lock_guard<std::mutex> lock(Ep().mutex);
  if (Ep().phase == Phase::kStopped) front = std::move(Ep().front);
}

// Stops everything at shutdown: the endpoint, the poller and the end-of-run threads.
class EndpointService : public Service {
 public:
  bool Start() override { return true; }
  void RequestStop() override {
    std::lock_guard<std::mutex> lock(Ep().mutex);
    if (Ep().poller) Ep().poller->RequestStop();
  }
  bool Join(std::chrono::milliseconds timeout) override {
    StopChromebookServer();
    ReleaseChromebookServer();
    bool ended = StopEndOfRunThreads(timeout);
    WorkerThread* poller = nullptr;
    {
      std::lock_guard<std::mutex> lock(Ep().mutex);
      poller = Ep().poller.get();  // made once, kept until the process ends
    }
    return (poller == nullptr || poller->Join(timeout)) && ended;
  }
};

// Devices in a run, as the mode switch and /metrics count them: read under the table's lock,
// which its holders keep only to copy slots in or out.
int DevicesInProgress() {
  int count = 0;
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) { count = SlotsInUse(slots); });
  return count;
}

void AddEndpointMetrics() {
  metrics::AddFamily({"hbserver_chromebook_devices_in_progress", "gauge", "Chromebook/Apple devices in a run",
                      [](std::vector<metrics::Sample>& samples) {
                        samples.push_back({"", static_cast<double>(DevicesInProgress())});
                      }});
  AddHealthCheck("chromebook", [](std::vector<std::string>& not_running) {
    int mode = Product().active_server.load();
    if ((mode == kModeChromebook || mode == kModeApple) && !ChromebookServerRunning()) {
      not_running.push_back("Chromebook endpoint");
    }
  });
}

// The endpoint's address while it runs, "" otherwise.
std::string ChromebookServerAddress() {
  std::lock_guard<std::mutex> lock(Ep().mutex);
  return Ep().phase == Phase::kRunning ? Ep().server_ip : std::string();
}

}  // namespace

SlotTable& ChromebookSlots() {
  static SlotTable table;
  return table;
}

bool ucChromeStartServer() {
  int mode = Product().active_server.load();
  if (mode != kModeChromebook && mode != kModeApple) {
    SwitchServerMode(kModeChromebook);
    return ChromebookServerRunning();
  }
  {
    std::lock_guard<std::mutex> lock(Ep().mutex);
    if (Ep().phase == Phase::kRunning) return true;
    if (Ep().phase != Phase::kStopped) return false;
    Ep().phase = Phase::kStarting;
  }
  const std::string server_ip = GetServerSettings().chromebook.server_ip;
  const uint16_t port = GetHosts().chromebook_port;
  const std::string url = FormatText("http://%s:%u/", server_ip.c_str(), port);

  int code = 0;
  std::shared_ptr<HttpFront> front = Listener(server_ip, port, code);
  if (!front) return FailStart(url, code);
  auto waits = std::make_shared<DelayQueue>();
  waits->Start();
  HttpRoute route;
  route.later = [waits](const HttpRequest& request, HttpReply reply) { AnswerDevice(request, reply, *waits); };
  route.max_body = kPostKept;
  route.keep_first = true;
  if (!front->Handle("/", std::move(route))) {
    waits->Stop();
    return FailStart(url, EADDRINUSE);
  }

  auto timer = std::make_unique<WorkerThread>([server_ip](const std::atomic<bool>& stop) {
    while (SleepUnlessStopped(kTimerPassMs, stop)) RunSlotTimerPass(server_ip);
  });
  timer->Start();
  StartPoller();
  WriteLogF(0, "%s: HTTP thread launched %p\n", url.c_str(), static_cast<void*>(front.get()));
  SetChromebookStatus(FormatText("Chromebook Server Status : Running on %s  (0/%d max)", server_ip.c_str(), kSlotCount));
  std::lock_guard<std::mutex> lock(Ep().mutex);
  Ep().server_ip = server_ip;
  Ep().front = std::move(front);
  Ep().waits = std::move(waits);
  Ep().timer = std::move(timer);
  Ep().phase = Phase::kRunning;
  return true;
}

bool StopChromebookServer() {
  std::shared_ptr<HttpFront> front;
  std::shared_ptr<DelayQueue> waits;
  std::unique_ptr<WorkerThread> timer;
  {
    std::lock_guard<std::mutex> lock(Ep().mutex);
    if (Ep().phase != Phase::kRunning) return Ep().phase == Phase::kStopped;
    Ep().phase = Phase::kStopping;
    front = Ep().front;
    waits = std::move(Ep().waits);
    timer = std::move(Ep().timer);
  }
  while (!front->Remove("/", std::chrono::seconds(1))) {
  }
  waits->Stop();
  timer->RequestStop();
  timer->Join(std::chrono::seconds(60));
  SetChromebookStatus("Chromebook Server Status : STOPPED by user");
  std::lock_guard<std::mutex> lock(Ep().mutex);
  Ep().phase = Phase::kStopped;
  return true;
}

bool ChromebookServerRunning() {
  std::lock_guard<std::mutex> lock(Ep().mutex);
  return Ep().phase == Phase::kRunning;
}

void ClearIdleSlots() {
  ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) {
    for (Slot& slot : slots) {
      if (!slot.in_use) slot = Slot();
    }
  });
}

void RegisterChromebook(Parts& parts) {
  static EndpointService service;
  parts.services.push_back(&service);
  parts.start_endpoint = [](int) { ucChromeStartServer(); };
  parts.stop_endpoint = [] { StopChromebookServer(); };
  parts.endpoint_running = [] { return ChromebookServerRunning(); };
  parts.release_endpoint = [] { ReleaseChromebookServer(); };
  parts.devices_in_progress = DevicesInProgress;
  auto previous = parts.create_panel;
  parts.create_panel = [previous](const std::string& name) {
    previous(name);
    if (name != kChromebookPanel) return;
    int mode = Product().active_server.load();
    if ((mode == kModeChromebook || mode == kModeApple) && GetServerSettings().chromebook.autostart) {
      ucChromeStartServer();
    }
  };
  GetClientLinkServices().chromebook_server_address = [] { return ChromebookServerAddress(); };
  ProvideChromebookSessions();
  ProvideChromebookLabelStep();
  AddEndpointMetrics();
}
