#include "foundation/shutdown.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "foundation/parts.h"
#include "foundation/product_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/state.h"

namespace {

// How much longer than its 2.5 s the operator's exit gives a clean-up that is still running.
// The clean-up ends the process itself once it is done; only one that hangs is cut off.
constexpr std::chrono::seconds kCleanUpBackstop{15};

std::vector<std::string> relaunch_arguments;
std::atomic<bool> shutdown_started{false};
std::atomic<bool> ending{false};


void StopServices() {
  std::vector<Service*>& services = GetParts().services;
  for (Service* s : services) s->RequestStop();
  for (Service* s : services) s->Join(std::chrono::milliseconds(2000));
}

void DeleteMarkerFiles() {
  const std::string& dir = State().override_folder;
  if (dir.empty()) return;
  ::remove(fs::Resolve(dir + "\\__PANOREL__").c_str());
  ::remove(fs::Resolve(dir + "\\__LISTVIEW__").c_str());
}

[[noreturn]] void Relaunch() {
  DeleteMarkerFiles();
  std::vector<char*> argv;
  for (std::string& a : relaunch_arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string self = SelfExecutable();
  ::execv(self.c_str(), argv.data());
  WriteLogF(1, "Restart of %s failed\n", self.c_str());
  ::_exit(1);
}

// Both exit paths end here. Nothing is freed first: threads that still run may read any
// table until the process is gone, and every log line is already written.
[[noreturn]] void EndProcess() {
  DeleteMarkerFiles();
  ::_exit(1);
}

}  // namespace

void SetRelaunchArguments(int argc, char** argv) {
  relaunch_arguments.assign(argv, argv + argc);
}

void ShutdownServer(bool ask) {
  if (ask && GetConsole().Ask("Benchlink Server Exit",
                              "Are you SURE that you want to Shutdown the Benchlink Server?\r\n",
                              Buttons::kYesNo, Answer::kNo) != Answer::kYes) {
    return;
  }
  if (shutdown_started.exchange(true)) return;
  WriteLog("User - Shutdown of Benchlink Server", 1);
  WriteLog("\n\n", 0);
  State().stop.store(true);
  Product().sockets_enabled.store(false);
  StartHandleCriticalError(0);
  Parts& parts = GetParts();
  parts.release_tftp_cache();
  parts.set_network_boot_status("Stopping Servers");
  Sleep(2500);
  // Ending the process here while the clean-up is half-way would stop sessions and services
  // in the middle of their work.
  std::this_thread::sleep_for(kCleanUpBackstop);
  if (!ending.exchange(true)) EndProcess();
}

void StartHandleCriticalError(int recover) {
  std::thread([recover] { HandleCriticalError(recover); }).detach();
}

void HandleCriticalError(int recover) {
  Console& console = GetConsole();
  console.SetStatus("Cleaning up for graceful shutdown");
  WriteLog("\n\n\n", 0);
  WriteLog("HandleCriticalError - Shutdown ", 1);
  WriteLog(recover == 1 ? "  then Recover!\n" : "\n", 0);
  State().stop.store(true);
  Product().sockets_enabled.store(false);
  Sleep(2000);
  WriteLog("\n\n", 0);

  Parts& parts = GetParts();
  WriteLog("HandleCriticalError - Clean up Benchlink Handler threads\n", 1);
  parts.shutdown_sessions();
  WriteLog("HandleCriticalError - Freeing memory\n", 1);
  StopServices();
  WriteLog("HandleCriticalError - Talksock cleanup\n", 1);
  parts.close_socket_table();

  if (recover == 1) console.SetStatus("Restarting HBserver");
  WriteLog("HandleCriticalError - Exit\n", 1);
  if (ending.exchange(true)) return;
  if (recover == 1) Relaunch();
  EndProcess();
}
