/*
 * Handles the "Get MERVOX" menu commands. kBuilds maps each command to a box title and the server
 * paths of its two builds. GetMervox checks the command, the override folder and the download
 * server. It then lets only one run proceed at a time through the running flag, downloads the x86
 * and x64 builds one after the other, and reports how many arrived.
 */
#include "updates/get_mervox.h"

#include <atomic>
#include <string>

#include "foundation/hosts.h"
#include "foundation/internet.h"
#include "foundation/log.h"
#include "platform/console.h"
#include "platform/state.h"
#include "updates/download_update.h"

namespace {

struct Build {
  int command;
  const char* title;
  const char* x86_path;
  const char* x64_path;
};

constexpr Build kBuilds[] = {
    {kMenuGetMervoxBeta, "Get MERVOX - Beta", "/software/beta/mervox.exe", "/software/beta/mervox_64.exe"},
    {kMenuGetMervoxPrevious1, "Get MERVOX - Previous 1", "/software/_mervox.exe", "/software/_mervox_64.exe"},
    {kMenuGetMervoxPrevious2, "Get MERVOX - Previous 2", "/software/__mervox.exe", "/software/__mervox_64.exe"},
};

// Two runs at once would race to install their builds over each other.
std::atomic<bool> running{false};

}  // namespace

int GetMervox(int command) {
  const Build* build = nullptr;
  for (const Build& b : kBuilds) {
    // There is no break, so a later duplicate command would win. Each command appears once here.
    if (b.command == command) build = &b;
  }
  if (build == nullptr) return -1;

  std::string override_folder = State().override_folder;
  if (override_folder.empty()) {
    WriteLog("No override folder found\n", 0);
    return -1;
  }
  std::string host = GetHosts().download_server;
  if (host.empty()) {
    WriteLog("No DOWNLOAD_SERVER in config/hosts.ini: MERVOX exes not downloaded\n", 0);
    GetConsole().Notify(build->title,
                        "No download server is configured (DOWNLOAD_SERVER in config/hosts.ini), so the "
                        "MERVOX exes can not be downloaded.");
    return -1;
  }
  // exchange returns the previous value. The first caller sees false, sets the flag and proceeds;
  // a caller that sees true leaves the flag alone. The flag is cleared only after both downloads.
  if (running.exchange(true)) {
    GetConsole().Notify(build->title, "MERVOX exes are already being downloaded.");
    return -1;
  }
  // A server that had no connection at start-up may have one now.
  if (!InternetSessionOpen()) TestForInternetConnection(true);

  int updated = 0;
  // The folder is appended to directly, so the override folder must end in its own separator. The
  // second download runs even when the first fails, so updated ends at 0, 1 or 2.
  updated += DownloadUpdate("http://" + host + build->x86_path, "mervox.exe", override_folder + "updates\\x86");
  updated += DownloadUpdate("http://" + host + build->x64_path, "mervox.exe", override_folder + "updates\\x64");
  running = false;

  // Anything short of both builds reports a problem.
  GetConsole().Notify(build->title, updated == 2 ? "MERVOX exes have been updated" : "Problems downloading MERVOX exes.");
  WriteLogF(0, "\n%d BETA exes updated\n\n", updated);
  return updated;
}
