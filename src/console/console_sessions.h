// The console's sessions: one per browser (its cookie), each with its own token for
// state-changing requests, and who is logged in on it. A page without login (a loopback
// console with the login-required switch off) gets an anonymous session.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
  // The operator's stored password hash when it logged in: a change of the password ends
  // the session. Never logged.
  std::string password_hash;
};

// Why a session ended, as the audit line names it.
enum class SessionEnd { kLogout, kIdle, kTimeRestriction, kLoginRequired, kReplaced, kCrowded, kPasswordChanged };

class ConsoleSessions {
 public:
  using Clock = std::function<int64_t()>;
  // Told (outside the lock) of every session that ended, with the reason.
  using EndHook = std::function<void(const ConsoleSession&, SessionEnd)>;

  // At most this many sessions live at once: a new one ends the anonymous one unused
  // longest, an operator's only when there is no anonymous one.
  static constexpr size_t kLimit = 256;

  // `idle_seconds`: a session without a request (other than its streams) this long ends.
  // `clock`: the steady clock in milliseconds (tests pass their own).
  explicit ConsoleSessions(int idle_seconds, Clock clock = {}, EndHook ended = {});
  // A new session with fresh random id and token; null when the system gives no random bytes.
  // `restriction_minutes` > 0 ends it that long after the login.
  std::shared_ptr<ConsoleSession> Create(SessionKind kind, const std::string& operator_name,
                                         const std::string& group, uint16_t privileges, const std::string& address,
                                         int restriction_minutes = 0, const std::string& password_hash = {});
  // The live session of a cookie value (ends idle and time-restricted ones first); null
  // when there is none.
  std::shared_ptr<ConsoleSession> Find(const std::string& id);
  // A request of the session other than its streams: it is not idle.
  void Touch(ConsoleSession& session);
  // False once the session ended; ends it first when it is idle or its time is over.
  bool Alive(const std::shared_ptr<ConsoleSession>& session);
  // Ends a session: its streams stop at their next wake-up.
  void End(const std::shared_ptr<ConsoleSession>& session, SessionEnd why);
  // Ends every anonymous session (the login-required switch went on).
  void EndAnonymous();
  // Ends every session (the console stops).
  void EndAll();
  // The live sessions; ends idle and time-restricted ones first (the console sweeps with it).
  std::vector<std::shared_ptr<ConsoleSession>> Live();
  // Ends the operator sessions whose operator is gone or whose password changed since their
  // login: `hash_of` gives an operator's stored hash now (none when gone). `own` (the
  // session that changed a password) is kept, taking its operator's new hash.
  void EndChangedPasswords(const std::function<std::optional<std::string>(const std::string&)>& hash_of,
                           const ConsoleSession* own);

 private:
  // Why `session` must end now, if it must; call with mutex_ held.
  bool Expired(const ConsoleSession& session, int64_t now, SessionEnd& why) const;
  // Takes the sessions that must end out of the list; call with mutex_ held.
  void Sweep(int64_t now, std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>>& ended);
  void Finish(const std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>>& ended);

  std::mutex mutex_;
  int64_t idle_ms_;
  Clock clock_;
  EndHook ended_;
  std::vector<std::shared_ptr<ConsoleSession>> sessions_;
};

// The audit event of an end ("logout", "idle end", ...).
const char* SessionEndName(SessionEnd why);
// Whether a request is the operator's own doing and so keeps its session from idling: every
// POST, and GET /api/session, /api/open, /api/document. What a page asks by itself (state,
// panels, pictures, thumbnails, streams) does not.
bool TouchesSession(const std::string& method, const std::string& path);
// The cookie value of `kSessionCookie` in a Cookie header's text, each when it has several.
std::vector<std::string> SessionCookies(const std::string& cookie_header);
