#include "console/console_server.h"

#include <openssl/crypto.h>

#include "console/console_audit.h"
#include "console/console_replies.h"
#include "console/console_tls.h"
#include "console/document_routes.h"
#include "console/event_stream.h"
#include "console/form_body.h"
#include "console/json_writer.h"
#include "console/live_stream.h"
#include "console/login_routes.h"
#include "console/metrics_routes.h"
#include "console/monitor_thumbnail.h"
#include "console/operators_routes.h"
#include "console/panels.h"
#include "console/remote_console.h"
#include "console/shell.h"
#include "operators/operators.h"
#include "operators/privileges.h"
#include "platform/fs.h"
#include "platform/main_loop.h"

namespace {

bool ParseAnswer(const std::string& text, Answer& answer) {
  if (text == "ok") answer = Answer::kOk;
  else if (text == "cancel") answer = Answer::kCancel;
  else if (text == "yes") answer = Answer::kYes;
  else if (text == "no") answer = Answer::kNo;
  else return false;
  return true;
}

bool ParseId(const std::map<std::string, std::string>& query, const char* name, int64_t& id) {
  auto it = query.find(name);
  if (it == query.end() || it->second.empty() || it->second.size() > 18) return false;
  for (char c : it->second) {
    if (c < '0' || c > '9') return false;
  }
  id = std::stoll(it->second);
  return true;
}

// "/api/<name>/events" of a registered live model.
bool LiveEventsPath(const std::string& path, LiveSource& source) {
  const std::string prefix = "/api/";
  const std::string suffix = "/events";
  if (path.size() <= prefix.size() + suffix.size() || path.rfind(prefix, 0) != 0 ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  std::string name = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  return name.find('/') == std::string::npos && FindLiveSource(name, source);
}

constexpr size_t kMaxBody = 1024 * 1024;
// A console on the bench floor keeps room for every bench's pages whatever one host opens (a
// browser holds a few connections per page and one event stream per open page).
constexpr unsigned kBenchFloorConnections = 256;
constexpr unsigned kBenchFloorConnectionsPerAddress = 64;
constexpr const char* kMonitorName = "Panorel System Monitor";

// The monitor's window opens from the server panel's client-link button "monitor".
bool MonitorAllowed(const ConsoleAccess& access) {
  return PanelCommandAllowed(access, "server", "run", {{"button", "monitor"}});
}

// The monitor's page however a static address spells it.
bool MonitorPage(const std::string& web_folder, const std::string& path) {
  if (path.rfind("/static/", 0) != 0) return false;
  auto file = fs::ResolveUnder(web_folder, path.substr(8));
  return file && file == fs::ResolveUnder(web_folder, "monitor.html");
}

// What a refused command is called: its privilege's name.
std::string CommandName(int command) {
  for (const PrivilegeRow& row : PrivilegeTable()) {
    for (int id : row.commands) {
      if (id == command) return row.name;
    }
  }
  return command == kReportingViewCommand ? "Reporting" : "command " + std::to_string(command);
}

// Every answer forbids framing (no click-jacking of the console's buttons), loading from
// elsewhere, and telling other sites the addresses that carry the token.
HttpResponse Hardened(HttpResponse r) {
  r.headers.emplace_back("X-Frame-Options", "DENY");
  r.headers.emplace_back("Content-Security-Policy", "frame-ancestors 'none'; default-src 'self'");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Referrer-Policy", "no-referrer");
  return r;
}

// The session whose request is changing the accounts on this thread: a password it changes
// for its own operator does not end it.
thread_local const ConsoleSession* changing_session = nullptr;

}  // namespace

// The sessions and logins of one console; the operators' listener holds them weakly.
struct ConsoleServer::Logins {
  Logins(WebConsole& web, const ConsoleOptions& options)
      : console(web), sessions(options.idle_logout_seconds, {}, OperatorSessionEnded), routes(sessions, Hardened) {}
  WebConsole& console;
  ConsoleSessions sessions;
  LoginRoutes routes;
};

ConsoleServer::ConsoleServer(WebConsole& console, ConsoleOptions options)
    : console_(console), options_(std::move(options)) {
  logins_ = std::make_shared<Logins>(console_, options_);
  std::weak_ptr<Logins> weak = logins_;
  AddOperatorsListener([weak] {
    auto logins = weak.lock();
    if (!logins) return;
    // The switch went on: pages without login go back to the login form. Either way the
    // pages take the restricted controls anew.
    if (logins->routes.LoginRequired()) logins->sessions.EndAnonymous();
    // A changed password (or a removed operator) ends that operator's logins.
    logins->sessions.EndChangedPasswords(
        [](const std::string& name) -> std::optional<std::string> {
          if (auto account = FindOperator(name)) return account->hash;
          return std::nullopt;
        },
        changing_session);
    logins->console.PanelChanged("server");
  });
}

ConsoleServer::~ConsoleServer() {
  Stop();
  logins_->routes.RequestStop();
  logins_->routes.Join(std::chrono::seconds(5));
  logins_->sessions.EndAll();
}

bool ConsoleServer::Serve() {
  // A console reachable from other hosts serves HTTPS only, with login.
  const bool loopback = IsLoopbackAddress(front_->Address());
  logins_->routes.Listening(loopback, !loopback);
  HttpRoute login;
  login.max_body = 4096;
  login.later = [this](const HttpRequest& r, HttpReply reply) {
    if (!SameOrigin(r) || !HostAllowed(r)) {
      reply.Send(Hardened(JsonError(403, "requests from other sites are refused")));
      return;
    }
    logins_->routes.Login(r, std::move(reply));
  };
  return front_->Handle("/", [this](const HttpRequest& r) { return Hardened(Route(r)); }) &&
         front_->Handle("/api/login", std::move(login)) && logins_->routes.Start();
}

bool ConsoleServer::Start() {
  // "localhost" and "::1" are this host's loopback, which the front serves as 127.0.0.1.
  const bool named_loopback = options_.address == "localhost" || options_.address == "::1";
  const std::string address = named_loopback ? "127.0.0.1" : options_.address;
  refusal_.clear();
  host_names_.clear();
  tls_ = false;
  // The bench floor reaches a console on any other address: HTTPS only, and only once
  // Administrator's password is the operator's own. Refused, or when that address cannot be
  // served, it serves on loopback, where that password can be changed.
  if (!IsLoopbackAddress(address)) {
    const std::string refused = "The console is not opened on " + address + ": ";
    const std::string instead = ". The console listens on http://127.0.0.1:" + std::to_string(options_.port) +
                                "/ instead.";
    refusal_ = RemoteConsoleRefusal(address, options_.port);
    ConsoleCertificate pair;
    std::string error;
    if (refusal_.empty() && !LoadConsoleCertificate(address, options_.certificate, options_.key, pair, error)) {
      refusal_ = refused + error + instead;
    }
    if (refusal_.empty()) {
      std::vector<std::string> names = CertificateNames(pair.certificate_pem);
      HttpFrontOptions front_options;
      front_options.max_body = kMaxBody;
      front_options.connection_limit = kBenchFloorConnections;
      front_options.per_address_limit = kBenchFloorConnectionsPerAddress;
      front_options.tls_certificate_pem = std::move(pair.certificate_pem);
      front_options.tls_key_pem = std::move(pair.key_pem);
      front_ = std::make_unique<HttpFront>(address, options_.port, std::move(front_options));
      tls_ = true;
      host_names_ = std::move(names);
      if (Serve() && front_->Start()) return true;
      refusal_ = refused + front_->Error() + instead;
      front_.reset();
      tls_ = false;
      host_names_.clear();
    }
  }
  HttpFrontOptions front_options;
  front_options.max_body = kMaxBody;
  front_ = std::make_unique<HttpFront>(refusal_.empty() ? address : "127.0.0.1", options_.port,
                                       std::move(front_options));
  if (!Serve() || !front_->Start()) {
    error_ = "The console could not start: " + front_->Error();
    front_.reset();
    return false;
  }
  return true;
}

void ConsoleServer::Stop() {
  if (!front_) return;
  front_->RequestStop();
  console_.Wake();
  front_->Join(std::chrono::seconds(5));
  front_.reset();
}

std::string ConsoleServer::Url() const {
  if (!front_) return {};
  return std::string(tls_ ? "https://" : "http://") + front_->Address() + ":" + std::to_string(front_->Port()) + "/";
}

bool ConsoleServer::HostAllowed(const HttpRequest& request) const {
  // Only names of this listener: a foreign name pointed at it (DNS rebinding) gets nothing.
  // Under HTTPS the names the certificate is for are its own too; a browser leaves the port
  // out of Host when it is the scheme's default.
  auto host = request.headers.find("host");
  if (host == request.headers.end() || !front_) return false;
  const uint16_t port = front_->Port();
  const bool default_port = port == (tls_ ? 443 : 80);
  auto names = [&](const std::string& name) {
    return host->second == name + ":" + std::to_string(port) || (default_port && host->second == name);
  };
  if (names(front_->Address())) return true;
  if (!tls_) return names("localhost");
  for (const std::string& name : host_names_) {
    if (names(name)) return true;
  }
  return false;
}

bool ConsoleServer::SameOrigin(const HttpRequest& request) const {
  auto site = request.headers.find("sec-fetch-site");
  if (site != request.headers.end() && site->second != "same-origin" && site->second != "none") return false;
  auto origin = request.headers.find("origin");
  if (origin == request.headers.end()) return true;
  auto host = request.headers.find("host");
  return host != request.headers.end() && origin->second == (tls_ ? "https://" : "http://") + host->second;
}

bool ConsoleServer::Authorized(const HttpRequest& request, const ConsoleSession& session,
                               bool token_in_query) const {
  const std::string* token = nullptr;
  if (token_in_query) {
    auto t = request.query.find("token");
    if (t != request.query.end()) token = &t->second;
  } else {
    auto t = request.headers.find("x-hb-token");
    if (t != request.headers.end()) token = &t->second;
  }
  return token && token->size() == session.token.size() &&
         CRYPTO_memcmp(token->data(), session.token.data(), token->size()) == 0;
}

std::shared_ptr<ConsoleSession> ConsoleServer::CookieSession(const HttpRequest& request) {
  auto cookie = request.headers.find("cookie");
  if (cookie == request.headers.end()) return nullptr;
  for (const std::string& id : SessionCookies(cookie->second)) {
    auto session = logins_->sessions.Find(id);
    if (!session) continue;
    if (session->kind == SessionKind::kAnonymous && logins_->routes.LoginRequired()) {
      logins_->sessions.End(session, SessionEnd::kLoginRequired);
      continue;
    }
    return session;
  }
  return nullptr;
}

HttpResponse ConsoleServer::Refused(const ConsoleSession& session, const std::string& what) {
  WriteAudit("refused", session.operator_name, session.address, what);
  return JsonError(403, "Your operator account has no access to " + what);
}

HttpResponse ConsoleServer::Route(const HttpRequest& r) {
  const std::string& p = r.path;
  if (r.method == "GET" && (p == "/" || p == "/index.html")) return ServeStatic("index.html");
  // The live views open in windows of their own; the monitor's is a restricted button's.
  if (r.method == "GET" && (p == "/monitor" || MonitorPage(options_.web_folder, p))) {
    auto session = CookieSession(r);
    if (session && !MonitorAllowed(AccessOf(*session))) return Refused(*session, kMonitorName);
  }
  if (r.method == "GET" && (p == "/monitor" || p == "/listview")) return ServeStatic(p.substr(1) + ".html");
  if (r.method == "GET" && p.rfind("/static/", 0) == 0) return ServeStatic(p.substr(8));
  if (IsMetricsPath(p)) {
    return MetricsReply(r, {IsLoopbackAddress(front_->Address()), HostAllowed(r), options_.metrics_token});
  }
  if (p.rfind("/api/", 0) != 0) return HttpResponse::Text(404, "Not found\n");
  // The token alone is not enough: a page of another site that learnt it still drives
  // nothing here, and a foreign host name pointed at the console (DNS rebinding) gets no
  // session.
  if (!SameOrigin(r)) return JsonError(403, "requests from other sites are refused");
  if (!HostAllowed(r)) return JsonError(403, "forbidden");
  auto session = CookieSession(r);
  if (r.method == "GET" && p == "/api/session") return logins_->routes.Session(r, session);
  if (!session) return logins_->routes.NoSession();
  return Api(r, session);
}

HttpResponse ConsoleServer::Api(const HttpRequest& r, const std::shared_ptr<ConsoleSession>& session) {
  const std::string& p = r.path;
  const ConsoleAccess access = AccessOf(*session);
  auto alive = [logins = logins_, session] { return logins->sessions.Alive(session); };
  // Event streams hold the session without keeping it from idling.
  if (r.method == "GET" && p == "/api/events") {
    if (!Authorized(r, *session, true)) return JsonError(403, "forbidden");
    return ConsoleEventStream(console_, *front_, session, alive);
  }
  LiveSource live;
  if (r.method == "GET" && LiveEventsPath(p, live)) {
    if (!Authorized(r, *session, true)) return JsonError(403, "forbidden");
    if (p == "/api/monitor/events" && !MonitorAllowed(access)) return Refused(*session, kMonitorName);
    live.alive = alive;
    return LiveStream(std::move(live), *front_);
  }
  // Only what the operator does keeps the session from idling, not what a page asks by itself.
  auto touch = [&] {
    if (TouchesSession(r.method, p)) logins_->sessions.Touch(*session);
  };
  // Links cannot send headers: their token rides in the query.
  if (r.method == "GET" && p == "/api/open") {
    if (!Authorized(r, *session, true)) return HttpResponse::Text(403, "Forbidden\n");
    touch();
    int64_t id = 0;
    if (!ParseId(r.query, "id", id) || !CommandOpensDocument(static_cast<int>(id)) ||
        !GetShell().Available(static_cast<int>(id))) {
      return HttpResponse::Text(404, "Not available\n");
    }
    if (!CommandAllowed(access, static_cast<int>(id))) return Refused(*session, CommandName(static_cast<int>(id)));
    return OpenCommandReply(console_, static_cast<int>(id));
  }
  if (r.method == "GET" && p == "/api/monitor/thumbnail") {
    if (!Authorized(r, *session, true)) return JsonError(403, "forbidden");
    if (!MonitorAllowed(access)) return Refused(*session, kMonitorName);
    auto ip = r.query.find("ip");
    return MonitorThumbnailReply(ip == r.query.end() ? std::string() : ip->second);
  }
  if (r.method == "GET" && p == "/api/panel/picture") {
    if (!Authorized(r, *session, true)) return JsonError(403, "forbidden");
    auto name = r.query.find("name");
    auto key = r.query.find("key");
    // A picture shows what its panel's part shows: an editor's preview is that editor's.
    if (name != r.query.end() &&
        !PanelCommandAllowed(access, name->second, key == r.query.end() ? std::string() : key->second, {})) {
      return Refused(*session, name->second);
    }
    HttpResponse picture;
    if (name == r.query.end() || key == r.query.end() ||
        !PanelPicture(name->second, key->second, picture.body, picture.content_type)) {
      return JsonError(404, "no picture");
    }
    // The page asks again with the picture's new version in the address when it changed.
    picture.headers.emplace_back("Cache-Control", "private, max-age=3600");
    return picture;
  }
  if (r.method == "GET" && p == "/api/document") {
    if (!Authorized(r, *session, true)) return HttpResponse::Text(403, "Forbidden\n");
    touch();
    int64_t id = 0;
    if (!ParseId(r.query, "id", id)) return HttpResponse::Text(400, "Bad document id\n");
    return DocumentReply(console_, id);
  }
  if (!Authorized(r, *session, false)) return JsonError(403, "forbidden");
  touch();

  if (p == "/api/operators") {
    changing_session = session.get();
    HttpResponse reply = OperatorsRoute(r, *session);
    changing_session = nullptr;
    return reply;
  }
  if (r.method == "GET" && p == "/api/state") return JsonReply(200, StateJsonFor(console_, *session, nullptr));
  if (r.method == "GET" && p == "/api/panel") {
    auto name = r.query.find("name");
    if (name == r.query.end()) return JsonError(404, "no such panel");
    if (!PanelAllowed(access, name->second)) return Refused(*session, name->second);
    std::string json = PanelJsonFor(access, name->second);
    if (json.empty()) return JsonError(404, "no such panel");
    return JsonReply(200, json);
  }
  if (r.method != "POST") return JsonError(405, "method not allowed");
  if (p == "/api/logout") return logins_->routes.Logout(session);
  return Command(r, *session, access);
}

HttpResponse ConsoleServer::Command(const HttpRequest& r, const ConsoleSession& session, const ConsoleAccess& access) {
  const std::string& p = r.path;
  if (p == "/api/command") {
    int64_t id = 0;
    if (!ParseId(r.query, "id", id)) return JsonError(400, "bad command id");
    if (!CommandAllowed(access, static_cast<int>(id))) return Refused(session, CommandName(static_cast<int>(id)));
    if (!GetShell().Available(static_cast<int>(id))) return JsonError(404, kNotAvailable);
    PostToMainLoop([id] { GetShell().Dispatch(static_cast<int>(id)); });
    return JsonReply(200, "{\"ok\":true}");
  }
  if (p == "/api/answer") {
    int64_t box = 0;
    Answer answer;
    auto a = r.query.find("answer");
    if (!ParseId(r.query, "box", box) || a == r.query.end() || !ParseAnswer(a->second, answer)) {
      return JsonError(400, "bad answer");
    }
    std::vector<std::string> values;
    for (size_t i = 0;; ++i) {
      auto v = r.query.find("f" + std::to_string(i));
      if (v == r.query.end()) break;
      values.push_back(v->second);
    }
    if (!console_.AnswerBox(box, answer, values)) return JsonError(404, "no such question");
    return JsonReply(200, "{\"ok\":true}");
  }
  if (p == "/api/close") {
    int64_t box = 0;
    if (!ParseId(r.query, "box", box) || !console_.CloseBox(box)) return JsonError(404, "no such box");
    return JsonReply(200, "{\"ok\":true}");
  }
  if (p == "/api/panel") {
    auto name = r.query.find("name");
    auto command = r.query.find("command");
    if (name == r.query.end() || command == r.query.end()) return JsonError(400, "name and command needed");
    PanelArgs args = r.query;
    args.erase("name");
    args.erase("command");
    for (auto& [key, value] : ParseFormBody(r.body)) args[key] = std::move(value);
    if (!PanelAllowed(access, name->second)) return Refused(session, name->second);
    if (!PanelCommandAllowed(access, name->second, command->second, args)) {
      auto button = args.find("button");
      return Refused(session, button == args.end() ? name->second : name->second + " " + button->second);
    }
    std::string error = RunPanelCommand(name->second, command->second, args);
    if (!error.empty()) return JsonError(400, error);
    console_.PanelChanged(name->second);
    return JsonReply(200, "{\"ok\":true}");
  }
  return JsonError(404, "not found");
}

HttpResponse ConsoleServer::ServeStatic(const std::string& path) {
  auto file = fs::ResolveUnder(options_.web_folder, path);
  if (!file) return HttpResponse::Text(404, "Not found\n");
  return FileReply(*file);
}
