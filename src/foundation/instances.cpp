/*
 * Looks for other running processes of the same program under the same user and, when there are
 * any, asks on the console what to do. Candidates come from ListProcesses. They are ordered oldest
 * first and capped at 32. YES kills every one but this process. NO kills all but the oldest, then
 * ends this process unless it is that oldest one. Cancel, or any other answer, leaves them all
 * running.
 */
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/log.h"
#include "foundation/startup.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace {

// Drops a trailing " (deleted)" before taking the part after the last slash, so "/opt/x/srv
// (deleted)" gives "srv".
std::string BaseName(std::string path) {
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
    path.resize(path.size() - deleted.size());
  }
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void EndThisProcess() { ::_exit(1); }

}  // namespace

void CheckOtherInstances() {
  const std::string self_exe = SelfExecutable();
  const std::string self_name = BaseName(self_exe);
  const pid_t self = ::getpid();
  const uid_t uid = ::getuid();
  constexpr size_t kMaxMatches = 32;

  std::vector<ProcessInfo> matches;
  for (const ProcessInfo& p : ListProcesses()) {
    if (p.uid != uid || p.exe.empty()) continue;
    // A process matches on the identical path or on the same file name in any case, so
    // "/opt/a/Srv" and "/home/b/srv" match.
    if (p.exe != self_exe && !fs::EqualsIgnoreCase(BaseName(p.exe), self_name)) continue;
    matches.push_back(p);
  }
  // Oldest first by start ticks, with the pid breaking ties, so matches[0] is the process that NO
  // keeps.
  std::sort(matches.begin(), matches.end(), [](const ProcessInfo& a, const ProcessInfo& b) {
    return a.start_ticks != b.start_ticks ? a.start_ticks < b.start_ticks : a.pid < b.pid;
  });
  if (matches.size() > kMaxMatches) matches.resize(kMaxMatches);
  // With fewer than two matches there is nothing to ask about.
  if (matches.size() < 2) return;

  std::string text = FormatText(
      "%d previously running HBserver.exe processes have been detected.\r\nYES:  Kill all previous "
      "processes and continue running.\r\nNO: Leave the oldest one running and exit",
      static_cast<int>(matches.size()) - 1);
  Answer answer = GetConsole().Ask("Multiple processes!", text, Buttons::kYesNoCancel, Answer::kCancel);
  if (answer == Answer::kYes) {
    for (const ProcessInfo& p : matches) {
      if (p.pid == self) continue;
      WriteLogF(0, "Killing PID %d\n", static_cast<int>(p.pid));
      ::kill(p.pid, SIGKILL);
    }
    Sleep(3000);
  } else if (answer == Answer::kNo) {
    for (size_t i = 1; i < matches.size(); ++i) {
      if (matches[i].pid == self) continue;
      WriteLogF(0, "Killing PID %d\n", static_cast<int>(matches[i].pid));
      ::kill(matches[i].pid, SIGKILL);
    }
    if (matches[0].pid != self) EndThisProcess();
  }
}
