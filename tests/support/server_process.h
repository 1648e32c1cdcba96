// The real hbserver, started headless by a test in a server folder of its own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ServerProcess {
 public:
  // Starts build/src/hbserver --headless --folder `folder` with HB_SLEEP_SCALE 0.1, its
  // client link on 40 test ports of its own on loopback (LinkPort() is the first), and the
  // extra environment `env`. Started() tells whether the fork worked. With `console` set it
  // runs with its web console on a test port of its own (ConsolePort()) instead of headless.
  explicit ServerProcess(const std::string& folder,
                         const std::vector<std::pair<std::string, std::string>>& env = {}, bool console = false);
  // Kills a server that is still running.
  ~ServerProcess();

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  int LinkPort() const { return link_port_; }
  int ConsolePort() const { return console_port_; }
  // The server's HBserver.log as it stands.
  std::string Log() const;
  // Waits up to `ms` for `text` to appear in the log.
  bool WaitForLog(const std::string& text, int64_t ms = 20000) const;
  // Sends `signal` and waits up to `ms` for the end: the exit code, -1 for a death by a
  // signal, -2 when it had to be killed.
  int Stop(int signal, int64_t ms = 10000);

 private:
  std::string folder_;
  int link_port_ = 0;
  int console_port_ = 0;
  pid_t pid_ = -1;
  bool ended_ = false;
};
