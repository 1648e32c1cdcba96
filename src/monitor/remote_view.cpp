/*
 * Starts the configured remote viewer for a client. The operator's width choice, held as an atomic
 * menu id, caps the window width, and the client's reported width picks a scale in 5 percent steps
 * so that the picture fits. Clients not in a running or reporting link state get the viewer only
 * after the operator agrees.
 */
#include "monitor/slot_actions.h"

#include <algorithm>
#include <atomic>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "netboot/dhcp_server.h"
#include "platform/console.h"
#include "platform/process.h"

namespace {

constexpr int kMinRemoteWidth = 400;
std::atomic<int> remote_width_choice{10500};

// 10500, or any id without a fixed width, uses the given screen width.
int ChoiceWidth(int screen_width) {
  switch (remote_width_choice.load()) {
    case 10501: return 2560;
    case 10502: return 1920;
    case 10503: return 1280;
    case 10504: return 1024;
    case 10505: return 800;
    default: return screen_width;
  }
}

}  // namespace

std::string SetRemoteWidthChoice(int id) {
  if (id < 10500 || id > 10505) return "Unknown remote width choice";
  remote_width_choice.store(id);
  return "";
}

// A width of 0 or less adds no scale argument. Example: client 2560 and limit 1280 step from 100
// down to 50, where 2560×50 equals 1280×100, giving "-scale=50"; 5 is the lowest scale.
std::vector<std::string> RemoteViewArguments(const std::string& ip, int client_width, int limit) {
  if (client_width <= 0) return {ip};
  // Whole percent steps: 0.05 steps in floating point miss exact fits such as 2560 at 50 %.
  int percent = 100;
  while (percent > 5 && static_cast<int64_t>(client_width) * percent > static_cast<int64_t>(limit) * 100) percent -= 5;
  return {FormatText("-scale=%.0lf", static_cast<double>(percent)), ip};
}

std::string RemoteView(const std::string& ip, int screen_width) {
  int server = -1, index = -1;
  DhcpClientEntry entry;
  if (!FindClientByAddressText(ip, server, index) || !GetDhcpServer(server).Pool().CopyEntry(index, entry)) {
    return "No client has the address " + ip;
  }
  const std::string viewer = GetHosts().vnc_viewer;
  if (viewer.empty()) {
    WriteLog("Remote view: VNC_VIEWER is not configured in config/hosts.ini (not installed)\n", 1);
    return "No remote viewer is configured (VNC_VIEWER of config/hosts.ini)";
  }
  std::vector<std::string> argv{viewer};
  if (entry.state == kEntryLinkRunning || entry.state == kEntryLinkReporting) {
    // With no screen width a large value stands in, so a fixed choice passes unchanged; the limit
    // is then capped at the screen width and raised to at least 400.
    int limit = ChoiceWidth(screen_width > 0 ? screen_width : 1 << 20);
    if (screen_width > 0) limit = std::min(limit, screen_width);
    limit = std::max(limit, kMinRemoteWidth);
    // The entry's first client value is passed as the client's width.
    for (const std::string& a : RemoteViewArguments(ip, entry.client_values[0], limit)) argv.push_back(a);
  } else {
    if (GetConsole().Ask("Client not present", "This client doesn't seem to be booted.  Try remote window anyway?",
                         Buttons::kYesNo, Answer::kNo) != Answer::kYes) {
      return "";
    }
    argv.push_back(ip);
  }
  SpawnResult started = RunProcess(argv, -1, {}, false);
  // A failure to start reports the viewer and its error code; a successful start returns "".
  if (!started.started) return FormatText("Unable to start %s (error %d)", viewer.c_str(), started.error);
  return "";
}
