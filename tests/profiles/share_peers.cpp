#include "profiles/share_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

  std::string name = "hbsmb" + std::to_string(::getpid());
  // A namespace of this name is a leftover of an ended run whose process had this id.
  RunProcess({"ip", "netns", "del", name}, kStopMs, "/dev/null");
  if (!Run({"ip", "netns", "add", name})) return "ip netns add " + name + " failed";
  namespace_ = name;
  if (!Run({"ip", "-n", name, "link", "set", "lo", "up"})) return "lo does not come up in " + name;

  const std::string log = work + "/smbd.out";
  pid_ = ::fork();
  if (pid_ == 0) {
    // A group of its own: smbd signals its whole group when it ends.
    ::setpgid(0, 0);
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
  SpawnResult r = RunProcess({"ip", "netns", "exec", namespace_, "smbclient", "-s", config_, "//127.0.0.1/override",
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
  auto left = [&] {
    std::string pids;
    RunCommand("ip netns pids " + namespace_ + " 2>/dev/null", pids);
    return pids;
  };
  WaitUntil([&] {
    std::istringstream pids(left());
    bool none = true;
    for (pid_t pid; pids >> pid; none = false) ::kill(pid, SIGKILL);
    return none;
  }, kStopMs);
  Run({"ip", "netns", "del", namespace_});
  namespace_.clear();
}

std::string SmbSharePeer::ServerLog() const { return ReadAll(work_ + "/smbd.out") + ReadAll(work_ + "/smbd.log"); }

bool FolderWatch::Start(const std::string& folder) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  if (::pipe2(err, O_CLOEXEC) != 0) return false;
  pid_ = ::fork();
  if (pid_ == 0) {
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
  FILE* messages = ::fdopen(err[0], "r");
  bool established = false;
  char line[512];
  while (!established && std::fgets(line, sizeof line, messages) != nullptr) {
    established = std::string(line).rfind("Watches established.", 0) == 0;
  }
  std::fclose(messages);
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
