// Console login: POST /api/login (answered later, off the front's threads), POST
// /api/logout and GET /api/session, the session cookie, and the worker that checks
// passwords and holds a failed login's answer until 2 s after its request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/console_sessions.h"
#include "console/login_throttle.h"
#include "platform/http_front.h"
#include "platform/service.h"

class LoginRoutes : public Service {
 public:
  static constexpr int64_t kFailureDelayMs = 2000;

  // `finish` is applied to every answer (the console's common headers).
  LoginRoutes(ConsoleSessions& sessions, std::function<HttpResponse(HttpResponse)> finish);

  // Where the console listens: `loopback`, a loopback address only (login may then be
  // optional); `secure`, HTTPS (the cookie says Secure). Until told: neither.
  void Listening(bool loopback, bool secure);
  ~LoginRoutes() override;

  // The worker that checks passwords and sends the answers that wait.
  bool Start() override;
  void RequestStop() override;
  // Waits for the worker (it ends within one password check); answers still waiting are
  // dropped, which closes their connections.
  bool Join(std::chrono::milliseconds timeout) override;

  // POST /api/login with form body name, password.
  void Login(const HttpRequest& request, HttpReply reply);
  // POST /api/logout of `session`.
  HttpResponse Logout(const std::shared_ptr<ConsoleSession>& session);
  // GET /api/session: `live` (the cookie's live session, or null) or a new anonymous one.
  HttpResponse Session(const HttpRequest& request, const std::shared_ptr<ConsoleSession>& live);
  // The answer to an /api/ request without a live session: 401 {"login": LoginRequired()}.
  HttpResponse NoSession() const;
  // 503 with Retry-After: the accounts are not read yet, so no session can be judged.
  static HttpResponse Starting();
  // The login-required switch is on, or the console is reachable from other hosts.
  bool LoginRequired() const;

 private:
  struct Check {
    std::string name;
    std::string password;
    std::string address;
    std::string cookie;  // the Cookie header: the session a login replaces
    int64_t received_ms = 0;
    HttpReply reply;
  };
  struct Later {
    int64_t due_ms;
    HttpReply reply;
    HttpResponse response;
  };
  void Run();
  void Answer(Check& check);
  // 429 with Retry-After, audited once per lock.
  HttpResponse Locked(const Check& check, int retry_seconds);
  std::string SessionJson(const ConsoleSession& session) const;
  std::string Cookie(const std::string& value, bool clear) const;

  ConsoleSessions& sessions_;
  std::atomic<bool> secure_{false};
  std::atomic<bool> loopback_{false};
  std::function<HttpResponse(HttpResponse)> finish_;
  LoginThrottle throttle_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Check> checks_;
  std::vector<Later> later_;
  bool stop_ = false;
  std::thread thread_;
};

// What a session's end does to the account store: each ended login logs its operator out
// once (another login of the same name keeps that operator current).
void OperatorSessionEnded(const ConsoleSession& session, SessionEnd why);
