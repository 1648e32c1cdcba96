// Outside programs a test runs as its peers (web servers, proxies), stopped and reaped
// when the test ends. Header-only so that any test program can use it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A child process for the test's length, stopped and reaped when it goes.
class Peer {
 public:
  Peer() = default;
  Peer(const Peer&) = delete;
  ~Peer() { Stop(); }

  // Starts `argv` and waits for a line beginning with `ready` on its output; the rest of
  // that line is returned.
  std::string Start(const std::vector<std::string>& argv, const std::string& ready) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    FILE* out = ::fdopen(fds[0], "r");
    char line[256];
    std::string rest;
    while (std::fgets(line, sizeof line, out) != nullptr) {
      std::string text = line;
      if (text.rfind(ready, 0) == 0) {
        rest = text.substr(ready.size());
        while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' ')) rest.pop_back();
        break;
      }
    }
    out_ = out;
    return rest;
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (out_ != nullptr) {
      std::fclose(out_);
      out_ = nullptr;
    }
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

// The script of the test web server (tests/support/http_peer.py).
inline std::string HttpPeerScript() { return std::string(HB_SOURCE_DIR) + "/tests/support/http_peer.py"; }

// Makes a self-signed certificate for 127.0.0.1 ("cert.pem", "key.pem" in the current folder).
inline bool MakeTestCertificate() {
  return std::system("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                     "-keyout key.pem -out cert.pem -days 1 -subj /CN=127.0.0.1 "
                     "-addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1") == 0;
}
