#include "console/console_server.h"

#include "console/console_replies.h"
#include "console/console_tls.h"
#include "console/document_routes.h"
#include "console/event_stream.h"
#include "console/form_body.h"
#include "console/json_writer.h"
#include "console/live_stream.h"
#include "console/monitor_thumbnail.h"
#include "console/panels.h"
#include "console/remote_console.h"
#include "console/session_token.h"
#include "console/shell.h"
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

// Every answer forbids framing (no click-jacking of the console's buttons), loading from
// elsewhere, and telling other sites the addresses that carry the token.
HttpResponse Hardened(HttpResponse r) {
  r.headers.emplace_back("X-Frame-Options", "DENY");
  r.headers.emplace_back("Content-Security-Policy", "frame-ancestors 'none'; default-src 'self'");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Referrer-Policy", "no-referrer");
  return r;
}

}  // namespace

ConsoleServer::ConsoleServer(WebConsole& console, ConsoleOptions options)
    : console_(console), options_(std::move(options)) {}

ConsoleServer::~ConsoleServer() { Stop(); }

bool ConsoleServer::Start() {
  std::string address = options_.address == "localhost" ? "127.0.0.1" : options_.address;
  HttpFrontOptions front_options;
  front_options.max_body = 1024 * 1024;
  refusal_.clear();
  host_names_.clear();
  tls_ = false;
  // The bench floor reaches a console on any other address: HTTPS only, and only once
  // Administrator's password is the operator's own. Refused, it serves on loopback, where
  // that password can be changed.
  if (!IsLoopbackAddress(address)) {
    refusal_ = RemoteConsoleRefusal(address, options_.port);
    ConsoleCertificate pair;
    std::string error;
    if (refusal_.empty() && !LoadConsoleCertificate(address, options_.certificate, options_.key, pair, error)) {
      refusal_ = "The console is not opened on " + address + ": " + error + ". The console listens on http://127.0.0.1:" +
                 std::to_string(options_.port) + "/ instead.";
    }
    if (refusal_.empty()) {
      tls_ = true;
      host_names_ = CertificateNames(pair.certificate_pem);
      front_options.tls_certificate_pem = std::move(pair.certificate_pem);
      front_options.tls_key_pem = std::move(pair.key_pem);
    } else {
      address = "127.0.0.1";
    }
  }
  std::optional<std::string> token = NewSessionToken();
  if (!token) {
    error_ = "The console could not start: the system gave no random bytes for its session token.";
    return false;
  }
  token_ = *token;
  front_ = std::make_unique<HttpFront>(address, options_.port, std::move(front_options));
  front_->Handle("/", [this](const HttpRequest& r) { return Hardened(Route(r)); });
  if (!front_->Start()) {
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

bool ConsoleServer::Authorized(const HttpRequest& request, bool token_in_query) const {
  if (!HostAllowed(request)) return false;
  if (token_in_query) {
    auto t = request.query.find("token");
    return t != request.query.end() && t->second == token_;
  }
  auto t = request.headers.find("x-hb-token");
  return t != request.headers.end() && t->second == token_;
}

HttpResponse ConsoleServer::Route(const HttpRequest& r) {
  const std::string& p = r.path;
  if (r.method == "GET" && (p == "/" || p == "/index.html")) return ServeStatic("index.html");
  // The live views open in windows of their own.
  if (r.method == "GET" && (p == "/monitor" || p == "/listview")) return ServeStatic(p.substr(1) + ".html");
  if (r.method == "GET" && p.rfind("/static/", 0) == 0) return ServeStatic(p.substr(8));
  if (p.rfind("/api/", 0) != 0) return HttpResponse::Text(404, "Not found\n");
  // The token alone is not enough: a page of another site that learnt it still drives
  // nothing here.
  if (!SameOrigin(r)) return JsonError(403, "requests from other sites are refused");

  if (r.method == "GET" && p == "/api/session") {
    if (!HostAllowed(r)) return JsonError(403, "forbidden");
    return JsonReply(200, "{\"token\":" + JsonQuote(token_) + "}");
  }
  // Links and the event stream cannot send headers: their token rides in the query.
  if (r.method == "GET" && p == "/api/open") {
    if (!Authorized(r, true)) return HttpResponse::Text(403, "Forbidden\n");
    int64_t id = 0;
    if (!ParseId(r.query, "id", id) || !CommandOpensDocument(static_cast<int>(id)) ||
        !GetShell().Available(static_cast<int>(id))) {
      return HttpResponse::Text(404, "Not available\n");
    }
    return OpenCommandReply(console_, static_cast<int>(id));
  }
  if (r.method == "GET" && p == "/api/events") {
    if (!Authorized(r, true)) return JsonError(403, "forbidden");
    return ConsoleEventStream(console_, *front_);
  }
  LiveSource live;
  if (r.method == "GET" && LiveEventsPath(p, live)) {
    if (!Authorized(r, true)) return JsonError(403, "forbidden");
    return LiveStream(std::move(live), *front_);
  }
  if (r.method == "GET" && p == "/api/monitor/thumbnail") {
    if (!Authorized(r, true)) return JsonError(403, "forbidden");
    auto ip = r.query.find("ip");
    return MonitorThumbnailReply(ip == r.query.end() ? std::string() : ip->second);
  }
  if (r.method == "GET" && p == "/api/panel/picture") {
    if (!Authorized(r, true)) return JsonError(403, "forbidden");
    auto name = r.query.find("name");
    auto key = r.query.find("key");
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
    if (!Authorized(r, true)) return HttpResponse::Text(403, "Forbidden\n");
    int64_t id = 0;
    if (!ParseId(r.query, "id", id)) return HttpResponse::Text(400, "Bad document id\n");
    return DocumentReply(console_, id);
  }
  if (!Authorized(r, false)) return JsonError(403, "forbidden");

  if (r.method == "GET" && p == "/api/state") return JsonReply(200, console_.StateJson(nullptr));
  if (r.method == "GET" && p == "/api/panel") {
    auto name = r.query.find("name");
    std::string json = name == r.query.end() ? std::string() : PanelJson(name->second);
    if (json.empty()) return JsonError(404, "no such panel");
    return JsonReply(200, json);
  }
  if (r.method != "POST") return JsonError(405, "method not allowed");
  return Command(r);
}

HttpResponse ConsoleServer::Command(const HttpRequest& r) {
  const std::string& p = r.path;
  if (p == "/api/command") {
    int64_t id = 0;
    if (!ParseId(r.query, "id", id)) return JsonError(400, "bad command id");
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
