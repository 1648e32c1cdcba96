/*
 * Starts the built hbserver as a forked child in a given folder, with a reduced sleep scale, its
 * client link on loopback test ports and optional extra environment. Progress is seen only through
 * the HBserver.log file in that folder, which WaitForLog polls. Stop sends a signal, polls for the
 * child's end until a deadline and then kills it. The ended_ flag keeps a reaped child from being
 * signalled again, including by the destructor.
 */
#include "support/server_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/fs.h"
#include "support/test_ports.h"
#include "support/wait_until.h"

ServerProcess::ServerProcess(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& env,
                             bool console)
    : folder_(folder), link_port_(TestPorts(40)), console_port_(console ? TestPorts(1) : 0) {
  // The strings are built before the fork, so the child only sets its environment and execs.
  std::string binary = std::string(HB_BINARY_DIR) + "/src/hbserver";
  std::string link_port = std::to_string(link_port_);
  std::string console_address = "127.0.0.1:" + std::to_string(console_port_);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setenv("HB_SLEEP_SCALE", "0.1", 1);
    ::setenv("HB_CLIENTLINK_ADDRESS", "127.0.0.1", 1);
    ::setenv("HB_CLIENTLINK_PORT", link_port.c_str(), 1);
    // The extra variables are set after the defaults, so an entry in `env` can override them.
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    if (console) {
      ::execl(binary.c_str(), binary.c_str(), "--console", console_address.c_str(), "--folder", folder.c_str(), nullptr);
    } else {
      ::execl(binary.c_str(), binary.c_str(), "--headless", "--folder", folder.c_str(), nullptr);
    }
    ::_exit(127);
  }
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0 && !ended_) Stop(SIGKILL, 5000);
}

std::string ServerProcess::Log() const {
  std::string bytes;
  fs::ReadFile(folder_ + "/HBserver.log", bytes);
  return bytes;
}

bool ServerProcess::WaitForLog(const std::string& text, int64_t ms) const {
  return WaitUntil([&] { return Log().find(text) != std::string::npos; }, ms);
}

int ServerProcess::Stop(int signal, int64_t ms) {
  // -2 also comes back when there is no child or it has already been reaped.
  if (pid_ <= 0 || ended_) return -2;
  ::kill(pid_, signal);
  int64_t end = SteadyNowMs() + ms;
  int status = 0;
  // waitpid with WNOHANG is polled every 20 ms until the deadline.
  while (SteadyNowMs() < end) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::usleep(20000);
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  // Past the deadline the child is force-killed and reaped, and the result is reported as -2.
  ended_ = true;
  return -2;
}
