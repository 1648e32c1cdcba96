#include "clientlink/status_line.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "clientlink/commands.h"
#include "clientlink/services.h"
#include "foundation/log.h"
#include "foundation/modes.h"
#include "platform/console.h"

namespace {

constexpr auto kRedrawPause = std::chrono::milliseconds(50);

// Kind in the top byte, command and port below: one value written whole.
enum StatusKind : uint64_t { kNone = 0, kReady = 1, kProcessing = 2, kExiting = 3 };
std::atomic<uint64_t> session_status{0};

void StoreStatus(uint64_t kind, int command, int port) {
  if (command < 0 || command > 0xFFFFFF) command = 0;  // no name either way
  session_status.store(kind << 56 | (static_cast<uint64_t>(static_cast<uint32_t>(command)) & 0xFFFFFF) << 32 |
                       static_cast<uint32_t>(port));
}

// The drawing thread's hand-over. Never destroyed: the thread waits on it until the process
// is gone, and a condition variable must not go away under a waiter.
struct Redraw {
  std::mutex mutex;
  std::condition_variable wanted;
  std::atomic<bool> pending{false};
};
Redraw& redraw = *new Redraw;

void DrawStatusLine() {
  ClientLinkServices& services = GetClientLinkServices();
  GetConsole().SetStatus(
      BuildStatusLine(services.network_boot_status_texts(), SessionStatus(), services.chromebook_server_address()));
  SetStatusTitle();
}

void DrawingLoop() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(redraw.mutex);
      redraw.wanted.wait(lock, [] { return redraw.pending.load(); });
    }
    redraw.pending.store(false);
    DrawStatusLine();
    // Up to 40 sessions change the status with every command: one redraw per pause shows
    // the latest of them at a rate a reader can follow.
    std::this_thread::sleep_for(kRedrawPause);
  }
}

}  // namespace

std::string BuildStatusLine(const std::vector<std::string>& server_texts, const std::string& session_status_text,
                            const std::string& chromebook_address) {
  auto text = [&server_texts](size_t i) { return i < server_texts.size() ? server_texts[i] : std::string(); };
  const std::string parts[] = {text(0), session_status_text, text(1), text(2)};
  std::string line;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!line.empty()) line += "    |    ";
    line += part;
  }
  if (!chromebook_address.empty()) line += FormatText("   |    Chromebook Server : %s", chromebook_address.c_str());
  return line;
}

void SetSessionReady(int port) { StoreStatus(kReady, 0, port); }
void SetSessionProcessing(int command, int port) { StoreStatus(kProcessing, command, port); }
void SetSessionExiting() { StoreStatus(kExiting, 0, 0); }

std::string SessionStatus() {
  uint64_t value = session_status.load();
  int command = static_cast<int>((value >> 32) & 0xFFFFFF);
  int port = static_cast<int>(value & 0xFFFFFFFF);
  switch (value >> 56) {
    case kReady: return FormatText("HB Ready %d", port);
    case kProcessing: return FormatText("Processing %-15s on port %d", CommandName(command), port);
    case kExiting: return "HB Exiting";
    default: return {};
  }
}

void RefreshStatusLine() {
  static std::once_flag started;
  std::call_once(started, [] { std::thread(DrawingLoop).detach(); });
  if (!redraw.pending.exchange(true)) {
    std::lock_guard<std::mutex> lock(redraw.mutex);
    redraw.wanted.notify_one();
  }
}
