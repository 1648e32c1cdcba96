/*
 * Builds the bench network with the ip tool and runs processes inside its namespaces. Namespace
 * names carry the test's pid, which lets RemoveStale recognise what dead runs left behind. Up
 * creates the network, and Down kills every child Spawn recorded and deletes both namespaces. The
 * destructor calls Down.
 */
#include "tftp_netns.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs.h"
#include "platform/process.h"

namespace {

constexpr const char* kPrefix = "hb6";

bool Ip(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ip"};
  argv.insert(argv.end(), args.begin(), args.end());
  // True only on exit code 0. Output is discarded, and each call may take up to ten seconds.
  return RunProcess(argv, 10000, "/dev/null").exit_code == 0;
}

// Namespaces named after a test process that no longer runs.
void RemoveStale() {
  for (const std::string& name : fs::ListSorted("/run/netns")) {
    // A name is the prefix, one letter and the pid: "hb6s1234" yields "1234" from index 4, so a
    // name shorter than 5 has no pid.
    if (name.rfind(kPrefix, 0) != 0 || name.size() < 5) continue;
    std::string pid = name.substr(4);
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // A missing /proc entry means that process has exited.
    if (!fs::Exists("/proc/" + pid)) Ip({"netns", "del", name});
  }
}

}  // namespace

BootNetwork::BootNetwork() {
  std::string pid = std::to_string(::getpid());
  server_ns_ = std::string(kPrefix) + "s" + pid;
  client_ns_ = std::string(kPrefix) + "c" + pid;
  tap_ = std::string(kPrefix) + "tap";
}

BootNetwork::~BootNetwork() { Down(); }

bool BootNetwork::Up() {
  RemoveStale();
  // Set before any step so that Down also deletes a half-built network; the && chain stops at the
  // first failing command.
  up_ = true;
  const std::string& s = server_ns_;
  const std::string& c = client_ns_;
  return Ip({"netns", "add", s}) && Ip({"netns", "add", c}) &&
         Ip({"link", "add", "hb6s0", "netns", s, "type", "veth", "peer", "name", "hb6c0", "netns", c}) &&
         Ip({"-n", s, "addr", "add", "10.100.1.1/24", "dev", "hb6s0"}) && Ip({"-n", s, "link", "set", "hb6s0", "up"}) &&
         Ip({"-n", s, "link", "set", "lo", "up"}) && Ip({"-n", c, "link", "set", "lo", "up"}) &&
         Ip({"-n", c, "link", "add", "hb6br", "type", "bridge"}) &&
         Ip({"-n", c, "link", "set", "hb6c0", "master", "hb6br"}) && Ip({"-n", c, "link", "set", "hb6c0", "up"}) &&
         Ip({"-n", c, "link", "set", "hb6br", "up"}) && Ip({"-n", c, "tuntap", "add", "dev", tap_, "mode", "tap"}) &&
         Ip({"-n", c, "link", "set", tap_, "master", "hb6br"}) && Ip({"-n", c, "link", "set", tap_, "up"});
}

void BootNetwork::Down() {
  // Every child is killed first and then all are reaped, so none is left as a zombie.
  for (pid_t pid : children_) ::kill(pid, SIGKILL);
  for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
  children_.clear();
  if (!up_) return;
  // Deleting a namespace takes its veth end, bridge and tap with it.
  Ip({"netns", "del", server_ns_});
  Ip({"netns", "del", client_ns_});
  up_ = false;
}

pid_t BootNetwork::Spawn(const std::string& ns, const std::vector<std::string>& argv, const std::string& output) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // In the child, stdout and stderr go to `output`; if it cannot be opened, the parent's are
    // kept.
    int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    std::vector<std::string> all = {"ip", "netns", "exec", ns};
    all.insert(all.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (std::string& a : all) args.push_back(a.data());
    args.push_back(nullptr);
    ::execvp("ip", args.data());
    ::_exit(127);
  }
  // A failed fork returns -1 and is not recorded.
  if (pid > 0) children_.push_back(pid);
  return pid;
}

pid_t BootNetwork::StartServer(const std::string& folder, const std::string& output) {
  std::string binary = std::string(HB_BINARY_DIR) + "/src/hbserver";
  return Spawn(server_ns_, {binary, "--headless", "--folder", folder}, output);
}

pid_t BootNetwork::SpawnInClient(const std::vector<std::string>& argv, const std::string& output) {
  return Spawn(client_ns_, argv, output);
}

int BootNetwork::RunInClient(const std::vector<std::string>& argv, int timeout_ms, const std::string& output) {
  // Unlike Spawn, this waits and adds nothing to children_.
  std::vector<std::string> all = {"ip", "netns", "exec", client_ns_};
  all.insert(all.end(), argv.begin(), argv.end());
  return RunProcess(all, timeout_ms, output).exit_code;
}

bool BootNetwork::AddClientAddress(const std::string& cidr) {
  return Ip({"-n", client_ns_, "addr", "add", cidr, "dev", "hb6br"});
}
