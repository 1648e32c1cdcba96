#include "updates/notice_check.h"

#include <cstdio>
#include <string>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/service.h"
#include "platform/state.h"
#include "updates/compare_file.h"
#include "updates/download_update.h"

namespace {

constexpr const char* kNoticeName = "Notice_HBSERVER.txt";
constexpr const char* kNoticePath = "/software/Notice_HBSERVER.txt";

// Opens the notice and, a little later, asks the operator to read it. Joined at shutdown,
// so it never speaks to a console that is going away.
WorkerThread& NoticeWorker() {
  static WorkerThread worker([](const std::atomic<bool>& stop) {
    GetConsole().OpenDocument(kNoticeName);
    if (!SleepUnlessStopped(3000, stop)) return;
    GetConsole().Notify("New NOTICE FILE!",
                        "Read the information in the new NOTICE file carefully before deciding if you wish to "
                        "update at this time.");
  });
  return worker;
}

}  // namespace

Service& NoticeThreadService() { return NoticeWorker(); }

bool CheckNoticeFile() {
  ::remove(fs::Resolve("Notice.txt").c_str());
  const std::string host = GetHosts().download_server;
  if (host.empty()) return false;
  const std::string address = "http://" + host + kNoticePath;
  WebComparison comparison;
  if (CompareFileToWeb(kNoticeName, address, comparison) != 1) return false;
  const std::string folder = State().server_folder.empty() ? "." : State().server_folder;
  if (DownloadUpdate(address, kNoticeName, folder) != 1) {
    WriteLog("** Download problem.  Can not display Notice file. **", 0);
  }
  return true;
}

void StartNoticeThread() {
  WorkerThread& worker = NoticeWorker();
  // A notice shown before has ended its thread; it is joined before the next one starts.
  worker.Join(std::chrono::milliseconds(0));
  worker.Start();
}
