#include "profiles/share_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/fs.h"
#include "platform/process.h"
#include "support/run_command.h"
#include "support/wait_until.h"

namespace {

constexpr int kSmbPort = 445;
constexpr int64_t kStartMs = 20000;
constexpr int64_t kStopMs = 10000;
constexpr int64_t kClientMs = 30000;
// smbclient ends itself before that, also when this process is gone.
constexpr const char* kClientLimitSeconds = "20";
constexpr int64_t kWatchStartMs = 10000;
constexpr const char* kNamespacePrefix = "hbsmb";

bool Installed(const std::string& program) {
  std::string out;
  return RunCommand("command -v " + program + " >/dev/null 2>&1", out) == 0;
}

// Runs argv to its end; whether it ended with 0.
bool Run(const std::vector<std::string>& argv) { return RunProcess(argv, kStopMs).exit_code == 0; }

std::string ReadAll(const std::string& path) {
  std::string text;
  fs::ReadFile(path, text);
  return text;
}

// Ends `pid` (a child of this process) with `signal`, then reaps it; false when it is still
// running after `ms`.
bool EndChild(pid_t pid, int signal, int64_t ms) {
  ::kill(pid, signal);
  return WaitUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, ms);
}

// In a child before it execs: it is killed when this process ends, also when ctest kills
// this process at its time limit. False when this process already ended.
bool EndWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  return ::getppid() == parent;
}

// The processes of namespace `name`, killed, then the namespace deleted.
void RemoveNamespace(const std::string& name) {
  WaitUntil([&] {
    std::string text;
    RunCommand("ip netns pids " + name + " 2>/dev/null", text);
    std::istringstream pids(text);
    bool none = true;
    for (pid_t pid; pids >> pid; none = false) ::kill(pid, SIGKILL);
    return none;
  }, kStopMs);
  Run({"ip", "netns", "del", name});
}

// Namespaces left by runs that were killed before they could remove theirs: "hbsmb" and the
// id of a process that no longer runs.
void RemoveStaleNamespaces() {
  std::string text;
  RunCommand("ip netns list 2>/dev/null", text);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find(' '));
    if (name.rfind(kNamespacePrefix, 0) != 0) continue;
    const std::string digits = name.substr(std::string(kNamespacePrefix).size());
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    const pid_t owner = static_cast<pid_t>(std::stol(digits));
    if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    RemoveNamespace(name);
  }
}

std::string SmbConfig(const std::string& work, const std::string& folder) {
  std::ostringstream c;
  c << "[global]\n"
    << "  server role = standalone server\n"
    << "  interfaces = lo\n"
    << "  bind interfaces only = yes\n"
    << "  smb ports = " << kSmbPort << "\n"
    << "  disable netbios = yes\n"
    << "  map to guest = Bad User\n"
    << "  guest account = nobody\n"
    << "  load printers = no\n"
    << "  printing = bsd\n"
    << "  printcap name = /dev/null\n"
    << "  disable spoolss = yes\n"
    << "  usershare path =\n";
  for (const char* dir : {"private dir", "lock directory", "state directory", "cache directory", "pid directory",
                          "ncalrpc dir", "binddns dir"}) {
    std::string name = dir;
    c << "  " << name << " = " << work << "/" << name.substr(0, name.find(' ')) << "\n";
  }
  c << "  passdb backend = tdbsam:" << work << "/private/passdb.tdb\n"
    << "  log file = " << work << "/smbd.log\n"
    << "[override]\n"
    << "  path = " << folder << "\n"
    << "  guest ok = yes\n"
    << "  guest only = yes\n"
    << "  read only = yes\n"
    << "  case sensitive = no\n";
  return c.str();
}

// Reads `fd` until a line starts with `start`; false at its end or after `ms`.
bool AwaitLine(int fd, const std::string& start, int64_t ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::string text;
  for (;;) {
    for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
      if (text.compare(from, start.size(), start) == 0) return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    text.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

std::string SmbPeerMissing() {
  if (::geteuid() != 0) return "smbd in a network namespace needs root";
  for (const char* program : {"smbd", "smbclient", "ip"}) {
    if (!Installed(program)) return std::string(program) + " is not installed (scripts/packages.d/profiles-peers.txt)";
  }
  return "";
}

std::string WatchPeerMissing() {
  return Installed("inotifywait") ? "" : "inotifywait is not installed (scripts/packages.d/profiles-peers.txt)";
}

std::string SmbSharePeer::Start(const std::string& work, const std::string& folder) {
  work_ = work;
  config_ = work + "/smb.conf";
  for (const char* dir : {"", "/private", "/lock", "/state", "/cache", "/pid", "/ncalrpc", "/binddns"}) {
    fs::CreateDirectories(work + dir);
  }
  ::chmod((work + "/private").c_str(), 0700);
  std::ofstream(config_) << SmbConfig(work, folder);

  RemoveStaleNamespaces();
  std::string name = kNamespacePrefix + std::to_string(::getpid());
  // A namespace of this name is a leftover of an ended run whose process had this id.
  RemoveNamespace(name);
  if (!Run({"ip", "netns", "add", name})) return "ip netns add " + name + " failed";
  namespace_ = name;
  if (!Run({"ip", "-n", name, "link", "set", "lo", "up"})) return "lo does not come up in " + name;

  const std::string log = work + "/smbd.out";
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // A group of its own: smbd signals its whole group when it ends.
    ::setpgid(0, 0);
    if (!EndWithParent(parent)) ::_exit(127);
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execlp("ip", "ip", "netns", "exec", name.c_str(), "smbd", "--foreground", "--no-process-group",
             "--debug-stdout", "-s", config_.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool ended = false;
  bool ready = WaitUntil(
      [&] {
        ended = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
        return ended || Accepts();
      },
      kStartMs);
  if (ended) pid_ = -1;
  if (ended || !ready) return "smbd does not accept on port 445:\n" + ServerLog();
  return "";
}

// Connects to port 445 from a thread that joined the namespace (the rest of the process stays
// where it was).
bool SmbSharePeer::Accepts() {
  bool ok = false;
  std::thread probe([&] {
    int ns = ::open(("/run/netns/" + namespace_).c_str(), O_RDONLY | O_CLOEXEC);
    if (ns < 0) return;
    bool joined = ::setns(ns, CLONE_NEWNET) == 0;
    ::close(ns);
    if (!joined) return;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kSmbPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
  });
  probe.join();
  return ok;
}

int SmbSharePeer::Client(const std::string& command, std::string& output) {
  const std::string out = work_ + "/smbclient.out";
  SpawnResult r = RunProcess({"timeout", kClientLimitSeconds, "ip", "netns", "exec", namespace_, "smbclient", "-s", config_, "//127.0.0.1/override",
                              "-N", "-c", command},
                             kClientMs, out);
  output = ReadAll(out);
  return r.timed_out ? -1 : r.exit_code;
}

void SmbSharePeer::Stop() {
  if (pid_ > 0 && !EndChild(pid_, SIGTERM, kStopMs)) EndChild(pid_, SIGKILL, kStopMs);
  pid_ = -1;
  if (namespace_.empty()) return;
  // Whatever smbd left behind in the namespace (its session processes), by id.
  RemoveNamespace(namespace_);
  namespace_.clear();
}

std::string SmbSharePeer::ServerLog() const { return ReadAll(work_ + "/smbd.out") + ReadAll(work_ + "/smbd.log"); }

bool FolderWatch::Start(const std::string& folder) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  if (::pipe2(err, O_CLOEXEC) != 0) return false;
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    if (!EndWithParent(parent)) ::_exit(127);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execlp("inotifywait", "inotifywait", "-m", "-r", "--format", "%e %w%f", folder.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  out_ = out[0];
  // inotifywait says on its error output when every folder is watched (or why not).
  const bool established = AwaitLine(err[0], "Watches established.", kWatchStartMs);
  ::close(err[0]);
  reader_ = std::thread([this] {
    FILE* events = ::fdopen(out_, "r");
    char text[1024];
    while (std::fgets(text, sizeof text, events) != nullptr) {
      std::string event = text;
      if (!event.empty() && event.back() == '\n') event.pop_back();
      std::lock_guard<std::mutex> hold(mutex_);
      lines_.push_back(event);
    }
    std::fclose(events);
  });
  return established;
}

bool FolderWatch::WaitForLines(const std::string& line, size_t count) {
  return WaitUntil([&] {
    std::lock_guard<std::mutex> hold(mutex_);
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line)) >= count;
  });
}

std::vector<std::string> FolderWatch::Lines() {
  std::lock_guard<std::mutex> hold(mutex_);
  return lines_;
}

void FolderWatch::Stop() {
  if (pid_ > 0 && !EndChild(pid_, SIGTERM, kStopMs)) EndChild(pid_, SIGKILL, kStopMs);
  pid_ = -1;
  if (reader_.joinable()) reader_.join();
}
