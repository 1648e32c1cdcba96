// One plain HTTP request to the console on loopback, read on its own socket, so a test sees
// what came so far of an answer that does not end (an event stream) and when the server
// closed it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ConsoleConnection {
 public:
  // Sends `method target` with the session's token and cookie (either may be empty).
  ConsoleConnection(int port, const std::string& method, const std::string& target, const std::string& token,
                    const std::string& cookie);
  ~ConsoleConnection();
  ConsoleConnection(const ConsoleConnection&) = delete;
  ConsoleConnection& operator=(const ConsoleConnection&) = delete;

  // Reads until `done` holds for what came so far, the server closes, or `ms` pass; returns
  // what came.
  const std::string& ReadUntil(const std::function<bool(const std::string&)>& done, int64_t ms = 10000);
  // Reads until the server closes (or 10 s pass).
  const std::string& ReadAll();
  bool Closed() const { return closed_; }
  const std::string& Received() const { return received_; }

 private:
  int fd_ = -1;
  bool closed_ = false;
  std::string received_;
};

// The session a console page gets: GET /api/session answers the token in its JSON and the
// cookie in its Set-Cookie header; peer tests send both with every request.
struct ConsoleSession {
  std::string token;
  std::string cookie;  // "hbsession=..."
};

// Opens a session on the console at `port`; false (and `reply` holds what came) when the
// answer carries no token or no cookie.
bool OpenConsoleSession(int port, ConsoleSession& session, std::string* reply = nullptr);
