// The console's sessions: one per browser (its cookie), each with its own token for
// state-changing requests, and who is logged in on it. A page without login (a loopback
// console with the login-required switch off) gets an anonymous session.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr const char* kSessionCookie = "hbsession";

enum class SessionKind { kAnonymous, kOperator, kAdministrator };

struct ConsoleSession {
  std::string id;     // the cookie's value, 32 hex digits
  std::string token;  // what X-HB-Token (or ?token= for links and streams) must carry
  SessionKind kind = SessionKind::kAnonymous;
  std::string operator_name;
  std::string group;
  uint16_t privileges = 0;  // an operator's privileges as its login gave them
  std::string address;      // the client address it was made for
  int64_t login_ms = 0;     // steady clock
  std::atomic<int64_t> last_request_ms{0};  // steady clock; streams do not count
  int64_t ends_ms = 0;      // a time-restricted login's end (steady), 0 none
  std::atomic<bool> ended{false};  // logged out, idle, restricted time over, or server gone
};

// Why a session ended, as the audit line names it.
enum class SessionEnd { kLogout, kIdle, kTimeRestriction, kLoginRequired };

class ConsoleSessions {
 public:
  // `idle_seconds`: a session without a request (other than its streams) this long ends.
  explicit ConsoleSessions(int idle_seconds);
  // A new session with fresh random id and token; null when the system gives no random bytes.
  std::shared_ptr<ConsoleSession> Create(SessionKind kind, const std::string& operator_name,
                                         const std::string& group, uint16_t privileges, const std::string& address);
  // The live session of a cookie value (ends idle and time-restricted ones first); null
  // when there is none.
  std::shared_ptr<ConsoleSession> Find(const std::string& id);
  // Ends a session: its streams stop at their next wake-up.
  void End(const std::shared_ptr<ConsoleSession>& session, SessionEnd why);
  // Ends every anonymous session (the login-required switch went on).
  void EndAnonymous();
  std::vector<std::shared_ptr<ConsoleSession>> Live();

 private:
  std::mutex mutex_;
  int idle_ms_;
  std::vector<std::shared_ptr<ConsoleSession>> sessions_;
};
