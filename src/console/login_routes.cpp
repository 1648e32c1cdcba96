/*
 * Answers the console's login, logout and session requests. A login is checked for path, method,
 * length and lock on the front's thread, then queued for a single worker thread, with at most 32
 * waiting. The worker checks the password, answers a success at once, and holds a failure in
 * later_ until 2 s plus 1 ms after its request arrived. The same worker ends idle sessions every 5
 * s through sessions_.Live(). mutex_ guards checks_, later_ and stop_, and is released while the
 * worker sends answers or checks a password.
 */
#include "console/login_routes.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "console/console_access.h"
#include "console/console_audit.h"
#include "console/console_options.h"
#include "console/console_replies.h"
#include "console/form_body.h"
#include "console/json_writer.h"
#include "operators/operators.h"
#include "operators/password_hash.h"
#include "operators/privileges.h"
#include "platform/clock.h"

namespace {

// A login beyond the 32 queued gets 503 at once; a failed answer beyond the 1024 held is dropped
// unsent.
constexpr size_t kWaitingChecks = 32;     // logins waiting for their check
constexpr size_t kWaitingAnswers = 1024;  // failed logins waiting for their answer

// How often the worker ends idle and time-restricted sessions when no request asks.
constexpr int64_t kSweepMs = 5000;

HttpResponse NoStore(HttpResponse r) {
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

// The name as the throttle and the audit keep it: long names are cut.
std::string NameKey(const std::string& name) { return name.substr(0, 64); }

// The name as the audit writes it: a name that is no operator's (a password typed into the
// name field, say) is not written.
std::string AuditName(const std::string& name) {
  // A name is written only when it is non-empty, passes CheckOperatorName and belongs to an
  // existing operator.
  return !name.empty() && CheckOperatorName(name).empty() && FindOperator(name) ? name : "(unknown)";
}

}  // namespace

// Anonymous sessions belong to no operator, so there is nothing to log out; the reason for the end
// is not used.
void OperatorSessionEnded(const ConsoleSession& session, SessionEnd) {
  if (session.kind == SessionKind::kAnonymous) return;
  LogOutOperator(session.operator_name);
}

// The throttle runs on the same steady clock as received_ms and keeps its default limit.
LoginRoutes::LoginRoutes(ConsoleSessions& sessions, std::function<HttpResponse(HttpResponse)> finish)
    : sessions_(sessions), finish_(std::move(finish)), throttle_(SteadyNowMs) {}

void LoginRoutes::Listening(bool loopback, bool secure) {
  loopback_ = loopback;
  secure_ = secure;
}

// Join blocks until the worker ends; its timeout is not used.
LoginRoutes::~LoginRoutes() {
  RequestStop();
  Join(std::chrono::milliseconds(0));
}

// Does nothing while a worker runs. stop_ is reset so the worker can start again after a Join.
bool LoginRoutes::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) return true;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void LoginRoutes::RequestStop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
  wake_.notify_all();
}

// Clearing checks_ and later_ destroys their replies without sending anything.
bool LoginRoutes::Join(std::chrono::milliseconds) {
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  checks_.clear();
  later_.clear();
  return true;
}

// loopback_ is false until Listening is called, so login is required by default.
bool LoginRoutes::LoginRequired() const { return !loopback_ || GetOperatorSettings().login_required; }

HttpResponse LoginRoutes::NoSession() const {
  return NoStore(JsonReply(401, std::string("{\"login\":") + (LoginRequired() ? "true" : "false") + "}"));
}

HttpResponse LoginRoutes::Starting() {
  HttpResponse r = NoStore(JsonError(503, "The server is starting: the operator accounts are not read yet."));
  r.headers.emplace_back("Retry-After", "1");
  return r;
}

std::string LoginRoutes::Cookie(const std::string& value, bool clear) const {
  // With clear set, Max-Age=0 has the browser delete the cookie.
  std::string cookie = std::string(kSessionCookie) + "=" + value + "; HttpOnly; SameSite=Strict; Path=/";
  if (clear) cookie += "; Max-Age=0";
  if (secure_) cookie += "; Secure";
  return cookie;
}

std::string LoginRoutes::SessionJson(const ConsoleSession& session) const {
  JsonWriter json;
  json.BeginObject();
  const ConsoleAccess access = AccessOf(session);
  json.Key("token").String(session.token);
  WriteSessionMembers(json, session, access);
  json.Key("loginRequired").Bool(LoginRequired());
  json.Key("operatorsPanel").Bool(access.operators_panel);
  json.EndObject();
  return json.Text();
}

HttpResponse LoginRoutes::Session(const HttpRequest& request, const std::shared_ptr<ConsoleSession>& live) {
  if (live) {
    sessions_.Touch(*live);
    return NoStore(JsonReply(200, SessionJson(*live)));
  }
  // Until start-up has read the accounts nobody knows whether login is required: a page
  // asks again.
  if (!OperatorsLoaded()) return Starting();
  if (LoginRequired()) return NoSession();
  // Only reached when login is optional: an anonymous session with no name, no group and
  // privileges 0, carried by a new cookie.
  auto session = sessions_.Create(SessionKind::kAnonymous, {}, {}, 0, request.client_address);
  if (!session) return JsonError(503, "The system gave no random bytes for a session.");
  HttpResponse r = NoStore(JsonReply(200, SessionJson(*session)));
  r.headers.emplace_back("Set-Cookie", Cookie(session->id, false));
  return r;
}

HttpResponse LoginRoutes::Logout(const std::shared_ptr<ConsoleSession>& session) {
  sessions_.End(session, SessionEnd::kLogout);
  HttpResponse r = NoStore(JsonReply(200, "{\"ok\":true}"));
  r.headers.emplace_back("Set-Cookie", Cookie("", true));
  return r;
}

void LoginRoutes::Login(const HttpRequest& request, HttpReply reply) {
  // Login sends through reply itself, so it does its own routing, and every answer passes through
  // finish_.
  if (request.path != "/api/login") {
    reply.Send(finish_(JsonError(404, "not found")));
    return;
  }
  if (request.method != "POST") {
    reply.Send(finish_(JsonError(405, "method not allowed")));
    return;
  }
  if (!OperatorsLoaded()) {
    reply.Send(finish_(Starting()));
    return;
  }
  auto form = ParseFormBody(request.body);
  // received_ms is stamped on arrival, so a failure's 2 s delay counts from the request and not
  // from when the worker reaches it.
  Check check{form["name"], form["password"], request.client_address, {}, SteadyNowMs(), reply};
  // An overlong password is refused before the throttle and is not counted as a failure.
  if (check.password.size() > kPasswordLimit) {
    reply.Send(finish_(JsonError(400, "The password is longer than " + std::to_string(kPasswordLimit) +
                                          " characters.")));
    return;
  }
  auto cookie = request.headers.find("cookie");
  if (cookie != request.headers.end()) check.cookie = cookie->second;
  // A locked name or address gets 429 at once and never reaches the queue.
  if (int retry = throttle_.RetryAfterSeconds(NameKey(check.name), check.address); retry > 0) {
    reply.Send(finish_(Locked(check, retry)));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // When stopping or full, the check is not queued and gets the 503 below, sent outside the
    // lock.
    if (!stop_ && checks_.size() < kWaitingChecks) {
      checks_.push_back(std::move(check));
      wake_.notify_all();
      return;
    }
  }
  reply.Send(finish_(JsonError(503, "The console is busy: try again.")));
}

HttpResponse LoginRoutes::Locked(const Check& check, int retry_seconds) {
  // The audit records only the first refusal of each lock.
  if (throttle_.FirstRefusal(NameKey(check.name), check.address)) {
    WriteAudit("login refused while locked", AuditName(check.name), check.address);
  }
  HttpResponse r = NoStore(JsonError(429, "Too many failed logins: try again in " + std::to_string(retry_seconds) +
                                              " seconds."));
  r.headers.emplace_back("Retry-After", std::to_string(retry_seconds));
  return r;
}

// Each pass does one kind of work, in this order, then loops: due failure answers and the periodic
// sweep, then one queued check, else a wait. Sends and password checks run unlocked so Login can
// keep queuing. For example, with swept_ms 0, a pass at now 5000 sweeps and sets swept_ms to 5000.
void LoginRoutes::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  int64_t swept_ms = SteadyNowMs();
  while (!stop_) {
    const int64_t now = SteadyNowMs();
    // Answers that are due go out first.
    std::vector<Later> due;
    for (auto it = later_.begin(); it != later_.end();) {
      if (it->due_ms <= now) {
        due.push_back(std::move(*it));
        it = later_.erase(it);
      } else {
        ++it;
      }
    }
    // An abandoned page's session ends (and its operator is logged out) without waiting
    // for a request.
    const bool sweep = now - swept_ms >= kSweepMs;
    if (!due.empty() || sweep) {
      lock.unlock();
      for (Later& l : due) l.reply.Send(std::move(l.response));
      if (sweep) sessions_.Live();
      lock.lock();
      if (sweep) swept_ms = now;
      continue;
    }
    if (!checks_.empty()) {
      Check check = std::move(checks_.front());
      checks_.pop_front();
      lock.unlock();
      Answer(check);
      lock.lock();
      continue;
    }
    // Sleeps until the next sweep or the earliest held answer, at least 1 ms. For example,
    // swept_ms 10000, an answer due at 12001 and now 11000 give 1001 ms. Login's notify wakes the
    // worker earlier.
    int64_t next = swept_ms + kSweepMs;
    for (const Later& l : later_) next = std::min(next, l.due_ms);
    wake_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(next - now, 1)));
  }
}

// Checks the throttle again: a lock taken by a failure ahead in the queue also covers the logins
// that waited behind it. An empty or invalid name is never passed to LogInOperator and counts as a
// failure. The password is wiped whichever way the check went.
void LoginRoutes::Answer(Check& check) {
  const std::string key = NameKey(check.name);
  // Logins that waited together: those after a lock are refused unchecked.
  if (int retry = throttle_.RetryAfterSeconds(key, check.address); retry > 0) {
    check.reply.Send(finish_(Locked(check, retry)));
    return;
  }
  std::optional<OperatorLogin> login;
  if (!check.name.empty() && CheckOperatorName(check.name).empty()) login = LogInOperator(check.name, check.password);
  OPENSSL_cleanse(check.password.data(), check.password.size());
  if (!login) {
    const std::string audit_name = AuditName(check.name);
    WriteAudit("login failed", audit_name, check.address);
    if (throttle_.Failed(key, check.address)) WriteAudit("lockout", audit_name, check.address);
    // finish_ is applied now; Run only sends the response when it is due.
    HttpResponse r = finish_(NoStore(JsonError(401, "Invalid Password")));
    std::lock_guard<std::mutex> lock(mutex_);
    if (later_.size() >= kWaitingAnswers) return;  // dropped: the connection is closed
    // The clock counts whole milliseconds: one more makes sure the full delay has passed.
    later_.push_back(Later{check.received_ms + kFailureDelayMs + 1, check.reply, std::move(r)});
    return;
  }
  // Clears both the name's and the address's counts and lock histories.
  throttle_.Succeeded(key, check.address);
  // The browser's earlier session ends with this login.
  for (const std::string& id : SessionCookies(check.cookie)) {
    // Each session named by the request's cookies is ended as replaced before the new one is made.
    if (auto previous = sessions_.Find(id)) sessions_.End(previous, SessionEnd::kReplaced);
  }
  const OperatorSettings settings = GetOperatorSettings();
  // The hash as the login left it (an older form is rewritten by the login).
  const std::optional<OperatorAccount> account = FindOperator(login->name);
  // Only non-administrators get a restriction, and only when duration_type is 1. For example, an
  // operator gets settings.restriction, while an administrator always gets 0.
  const int restriction = !login->administrator && settings.duration_type == 1 ? settings.restriction : 0;
  auto session = sessions_.Create(login->administrator ? SessionKind::kAdministrator : SessionKind::kOperator,
                                  login->name, login->group, login->privileges, check.address, restriction,
                                  account ? account->hash : std::string());
  if (!session) {
    check.reply.Send(finish_(JsonError(503, "The system gave no random bytes for a session.")));
    return;
  }
  WriteAudit("login", session->operator_name, check.address);
  HttpResponse r = NoStore(JsonReply(200, SessionJson(*session)));
  r.headers.emplace_back("Set-Cookie", Cookie(session->id, false));
  check.reply.Send(finish_(std::move(r)));
}
