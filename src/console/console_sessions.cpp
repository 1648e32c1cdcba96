/*
 * Keeps the console's sessions in one list guarded by a single mutex, and reports each session
 * that ends with its reason. Create, Find and Live first sweep out sessions whose time restriction
 * is over or that went idle; Alive, End, EndAnonymous and EndChangedPasswords end sessions on
 * demand. Every path that ends sessions except EndAll marks each one ended, takes it out of the
 * list under the lock, and hands it to Finish only after the lock is released. Finish audits
 * operator ends and calls the end hook, so neither runs with the mutex held.
 */
#include "console/console_sessions.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "console/console_audit.h"
#include "console/session_token.h"
#include "platform/clock.h"

namespace {

// Strings of different lengths fail at once; for equal lengths CRYPTO_memcmp takes the same time
// wherever the first differing byte lies.
bool SameSecret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// Every enumerator has its own name; "end" is returned only for a value outside the enumeration.
const char* SessionEndName(SessionEnd why) {
  switch (why) {
    case SessionEnd::kLogout: return "logout";
    case SessionEnd::kIdle: return "idle end";
    case SessionEnd::kTimeRestriction: return "restriction end";
    case SessionEnd::kLoginRequired: return "login required end";
    case SessionEnd::kReplaced: return "replaced by login";
    case SessionEnd::kCrowded: return "too many sessions end";
    case SessionEnd::kPasswordChanged: return "password change end";
  }
  return "end";
}

// Every POST counts, while GET counts only for the three named paths, so GET /api/state returns
// false and any other method returns false.
bool TouchesSession(const std::string& method, const std::string& path) {
  if (method == "POST") return true;
  return method == "GET" && (path == "/api/session" || path == "/api/open" || path == "/api/document");
}

// Splits the header at each ';', skips leading spaces, keeps parts that start with "hbsession="
// and trims trailing spaces from the value. For example "a=1; hbsession=ab ; hbsession=cd" gives
// {"ab", "cd"}, and "hbsession=" alone gives one empty value.
std::vector<std::string> SessionCookies(const std::string& cookie_header) {
  std::vector<std::string> values;
  const std::string name = std::string(kSessionCookie) + "=";
  size_t at = 0;
  while (at < cookie_header.size()) {
    size_t end = cookie_header.find(';', at);
    if (end == std::string::npos) end = cookie_header.size();
    size_t begin = cookie_header.find_first_not_of(' ', at);
    if (begin != std::string::npos && begin < end && cookie_header.compare(begin, name.size(), name) == 0) {
      std::string value = cookie_header.substr(begin + name.size(), end - begin - name.size());
      while (!value.empty() && value.back() == ' ') value.pop_back();
      values.push_back(value);
    }
    at = end + 1;
  }
  return values;
}

// The idle limit is at least one second: 0 or a negative count becomes 1000 ms, and 900 seconds
// becomes 900000 ms. Without a clock, SteadyNowMs is used.
ConsoleSessions::ConsoleSessions(int idle_seconds, Clock clock, EndHook ended)
    : idle_ms_(static_cast<int64_t>(std::max(idle_seconds, 1)) * 1000),
      clock_(clock ? std::move(clock) : Clock(SteadyNowMs)),
      ended_(std::move(ended)) {}

std::shared_ptr<ConsoleSession> ConsoleSessions::Create(SessionKind kind, const std::string& operator_name,
                                                        const std::string& group, uint16_t privileges,
                                                        const std::string& address, int restriction_minutes,
                                                        const std::string& password_hash) {
  // Both random values are drawn before the lock is taken; if either is missing, null is returned
  // and the list is left untouched.
  std::optional<std::string> id = NewSessionToken();
  std::optional<std::string> token = NewSessionToken();
  if (!id || !token) return nullptr;
  auto session = std::make_shared<ConsoleSession>();
  session->id = *id;
  session->token = *token;
  session->kind = kind;
  session->operator_name = operator_name;
  session->group = group;
  session->privileges = privileges;
  session->address = address;
  session->password_hash = password_hash;
  std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // One clock reading under the lock sets the login time, the first request time and the
    // restriction end; 30 minutes gives an end 1800000 ms later.
    int64_t now = clock_();
    session->login_ms = now;
    session->last_request_ms = now;
    if (restriction_minutes > 0) session->ends_ms = now + static_cast<int64_t>(restriction_minutes) * 60000;
    // Sweeping before the count check lets expired sessions free their places, so an eviction
    // happens only when the live list is still full.
    Sweep(now, ended);
    if (sessions_.size() >= kLimit) {
      // Anonymous sessions go first: a flood of pages cannot push the operators out.
      auto oldest = std::min_element(sessions_.begin(), sessions_.end(), [](const auto& a, const auto& b) {
        const bool a_operator = a->kind != SessionKind::kAnonymous;
        const bool b_operator = b->kind != SessionKind::kAnonymous;
        // When the kinds differ, the anonymous session orders first; within one kind, the older
        // last request orders first. So min_element picks the anonymous session unused longest, or
        // an operator's only when none is anonymous.
        if (a_operator != b_operator) return b_operator;
        return a->last_request_ms.load() < b->last_request_ms.load();
      });
      (*oldest)->ended = true;
      ended.emplace_back(*oldest, SessionEnd::kCrowded);
      sessions_.erase(oldest);
    }
    sessions_.push_back(session);
  }
  // Runs after the lock is released, so the audit write and the end hook never run while mutex_ is
  // held.
  Finish(ended);
  return session;
}

std::shared_ptr<ConsoleSession> ConsoleSessions::Find(const std::string& id) {
  std::shared_ptr<ConsoleSession> found;
  std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Sweep(clock_(), ended);
    for (const auto& session : sessions_) {
      // The loop does not stop at a match, so every id is compared; if two ids matched, the later
      // one would win.
      if (SameSecret(session->id, id)) found = session;
    }
  }
  Finish(ended);
  return found;
}

// Takes no lock: last_request_ms is atomic.
void ConsoleSessions::Touch(ConsoleSession& session) { session.last_request_ms = clock_(); }

// The ended flag is read without the lock. Expiry is judged under the lock, but End is called
// after the lock is released because End takes the lock itself.
bool ConsoleSessions::Alive(const std::shared_ptr<ConsoleSession>& session) {
  if (session->ended) return false;
  SessionEnd why;
  bool expired;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    expired = Expired(*session, clock_(), why);
  }
  if (expired) End(session, why);
  return !session->ended;
}

void ConsoleSessions::End(const std::shared_ptr<ConsoleSession>& session, SessionEnd why) {
  std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sessions are found by pointer identity. A session that another path already removed is
    // neither ended nor reported again.
    auto it = std::find(sessions_.begin(), sessions_.end(), session);
    if (it == sessions_.end()) return;  // already ended
    sessions_.erase(it);
    session->ended = true;
    ended.emplace_back(session, why);
  }
  Finish(ended);
}

void ConsoleSessions::EndAnonymous() {
  std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The partition moves operator sessions to the front in their old order, so everything from
    // keep on is anonymous.
    auto keep = std::stable_partition(sessions_.begin(), sessions_.end(),
                                      [](const auto& s) { return s->kind != SessionKind::kAnonymous; });
    for (auto it = keep; it != sessions_.end(); ++it) {
      (*it)->ended = true;
      ended.emplace_back(*it, SessionEnd::kLoginRequired);
    }
    sessions_.erase(keep, sessions_.end());
  }
  Finish(ended);
}

void ConsoleSessions::EndAll() {
  std::vector<std::shared_ptr<ConsoleSession>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap empties the list under the lock. These sessions are only flagged and are never
    // passed to Finish, so no audit line or hook call follows.
    all.swap(sessions_);
  }
  for (const auto& session : all) session->ended = true;
}

std::vector<std::shared_ptr<ConsoleSession>> ConsoleSessions::Live() {
  std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>> ended;
  std::vector<std::shared_ptr<ConsoleSession>> live;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Sweep(clock_(), ended);
    // A copy of the shared pointers: a session in it may still end after the lock is released.
    live = sessions_;
  }
  Finish(ended);
  return live;
}

void ConsoleSessions::EndChangedPasswords(
    const std::function<std::optional<std::string>(const std::string&)>& hash_of, const ConsoleSession* own) {
  std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An anonymous session stays. An operator's session stays when its stored hash still equals
    // the one from login. The `own` session stays and takes the new hash, but only if its operator
    // still has one. Any other session ends, including `own` when its operator is gone. hash_of is
    // called with the lock held.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      ConsoleSession& session = **it;
      std::optional<std::string> hash;
      if (session.kind != SessionKind::kAnonymous) hash = hash_of(session.operator_name);
      if (session.kind == SessionKind::kAnonymous || (hash && SameSecret(*hash, session.password_hash))) {
        ++it;
      } else if (&session == own && hash) {
        session.password_hash = *hash;
        ++it;
      } else {
        session.ended = true;
        ended.emplace_back(*it, SessionEnd::kPasswordChanged);
        it = sessions_.erase(it);
      }
    }
  }
  Finish(ended);
}

// The restriction is checked first, so a session past both limits reports kTimeRestriction. With
// idle_ms_ 900000, a last request at 1000 and now at 901000, the gap equals the limit and the
// session is idle.
bool ConsoleSessions::Expired(const ConsoleSession& session, int64_t now, SessionEnd& why) const {
  if (session.ends_ms != 0 && now >= session.ends_ms) {
    why = SessionEnd::kTimeRestriction;
    return true;
  }
  if (now - session.last_request_ms.load() >= idle_ms_) {
    why = SessionEnd::kIdle;
    return true;
  }
  return false;
}

void ConsoleSessions::Sweep(int64_t now,
                            std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>>& ended) {
  // erase returns the next element, so the loop advances only when nothing was removed.
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    SessionEnd why;
    if (Expired(**it, now, why)) {
      (*it)->ended = true;
      ended.emplace_back(*it, why);
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
}

void ConsoleSessions::Finish(const std::vector<std::pair<std::shared_ptr<ConsoleSession>, SessionEnd>>& ended) {
  for (const auto& [session, why] : ended) {
    // Only operator and administrator ends are audited; the hook hears of every end, anonymous
    // ones included.
    if (session->kind != SessionKind::kAnonymous) {
      WriteAudit(SessionEndName(why), session->operator_name, session->address);
    }
    if (ended_) ended_(*session, why);
  }
}
