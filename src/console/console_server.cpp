#include "console/console_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <future>

#include "console/json_writer.h"
#include "console/panels.h"
#include "console/shell.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/main_loop.h"
#include "platform/state.h"

namespace {

std::string RandomToken() {
  unsigned char bytes[16] = {};
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (::read(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) std::memset(bytes, 0, sizeof bytes);
    ::close(fd);
  }
  std::string token;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    token += hex;
  }
  return token;
}

std::string ContentType(const std::string& path) {
  auto dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "js") return "text/javascript; charset=utf-8";
  if (ext == "json") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "pdf") return "application/pdf";
  if (ext == "txt" || ext == "log" || ext == "ini") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

HttpResponse Json(int status, const std::string& json) {
  HttpResponse r;
  r.status = status;
  r.content_type = "application/json";
  r.body = json;
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

HttpResponse JsonError(int status, const std::string& message) {
  return Json(status, "{\"error\":" + JsonQuote(message) + "}");
}

HttpResponse FileResponse(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return HttpResponse::Text(404, "Not found\n");
  }
  HttpResponse r;
  r.content_type = ContentType(path);
  r.file_fd = fd;
  r.file_size = static_cast<uint64_t>(st.st_size);
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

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

bool IsWebAddress(const std::string& target) {
  return target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0;
}

// Keeps the count of open pages right for as long as an event stream lives.
struct PageGuard {
  explicit PageGuard(WebConsole& c) : console(c) { console.PageOpened(); }
  ~PageGuard() { console.PageClosed(); }
  WebConsole& console;
};

}  // namespace

ConsoleOptions LoadConsoleOptions() {
  ConsoleOptions options;
  if (auto text = LoadSettingsText("config/console.ini")) {
    GetIniValue(*text, "[CONSOLE]", "ADDRESS", options.address);
    int32_t port = options.port;
    if (GetIniValue(*text, "[CONSOLE]", "PORT", port) && port >= 0 && port <= 65535) {
      options.port = static_cast<uint16_t>(port);
    }
  }
  return options;
}

bool IsLoopbackAddress(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

ConsoleServer::ConsoleServer(WebConsole& console, ConsoleOptions options)
    : console_(console), options_(std::move(options)), token_(RandomToken()) {}

ConsoleServer::~ConsoleServer() { Stop(); }

bool ConsoleServer::Start() {
  std::string address = options_.address == "localhost" ? "127.0.0.1" : options_.address;
  if (!IsLoopbackAddress(address)) {
    error_ = "The console address " + options_.address +
             " is not a loopback address: a console reachable from other hosts needs operator login, "
             "which this version does not have. Use 127.0.0.1 in config/console.ini.";
    return false;
  }
  HttpFrontOptions front_options;
  front_options.max_body = 1024 * 1024;
  front_ = std::make_unique<HttpFront>(address, options_.port, front_options);
  front_->Handle("/", [this](const HttpRequest& r) { return Route(r); });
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
  return "http://" + front_->Address() + ":" + std::to_string(front_->Port()) + "/";
}

bool ConsoleServer::HostAllowed(const HttpRequest& request) const {
  // Only names of this listener: a foreign name pointed at it (DNS rebinding) gets nothing.
  auto host = request.headers.find("host");
  if (host == request.headers.end() || !front_) return false;
  std::string port = ":" + std::to_string(front_->Port());
  return host->second == front_->Address() + port || host->second == "localhost" + port;
}

bool ConsoleServer::Authorized(const HttpRequest& request, bool token_in_query) const {
  // A page of another site may send requests here but can neither read the token nor, without
  // it, change anything.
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
  if (r.method == "GET" && p.rfind("/static/", 0) == 0) return ServeStatic(p.substr(8));
  if (p.rfind("/api/", 0) != 0) return HttpResponse::Text(404, "Not found\n");

  if (r.method == "GET" && p == "/api/session") {
    if (!HostAllowed(r)) return JsonError(403, "forbidden");
    return Json(200, "{\"token\":" + JsonQuote(token_) + "}");
  }
  if (r.method == "GET" && p == "/api/open") {
    if (!Authorized(r, true)) return HttpResponse::Text(403, "Forbidden\n");
    return OpenCommand(r);
  }
  if (r.method == "GET" && p == "/api/events") {
    // EventSource cannot send headers: the token rides in the query.
    if (!Authorized(r, true)) return JsonError(403, "forbidden");
    return Events();
  }
  if (r.method == "GET" && p == "/api/document") {
    if (!Authorized(r, true)) return HttpResponse::Text(403, "Forbidden\n");
    int64_t id = 0;
    if (!ParseId(r.query, "id", id)) return HttpResponse::Text(400, "Bad document id\n");
    return ServeDocument(id);
  }
  if (!Authorized(r, false)) return JsonError(403, "forbidden");

  if (r.method == "GET" && p == "/api/state") return Json(200, console_.StateJson(nullptr));

  if (r.method == "GET" && p == "/api/panel") {
    auto name = r.query.find("name");
    std::string json = name == r.query.end() ? std::string() : PanelJson(name->second);
    if (json.empty()) return JsonError(404, "no such panel");
    return Json(200, json);
  }
  if (r.method != "POST") return JsonError(405, "method not allowed");

  if (p == "/api/command") {
    int64_t id = 0;
    if (!ParseId(r.query, "id", id)) return JsonError(400, "bad command id");
    if (!GetShell().Available(static_cast<int>(id))) return JsonError(404, kNotAvailable);
    PostToMainLoop([id] { GetShell().Dispatch(static_cast<int>(id)); });
    return Json(200, "{\"ok\":true}");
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
    return Json(200, "{\"ok\":true}");
  }
  if (p == "/api/close") {
    int64_t box = 0;
    if (!ParseId(r.query, "box", box) || !console_.CloseBox(box)) return JsonError(404, "no such box");
    return Json(200, "{\"ok\":true}");
  }
  if (p == "/api/panel") {
    auto name = r.query.find("name");
    auto command = r.query.find("command");
    if (name == r.query.end() || command == r.query.end()) return JsonError(400, "name and command needed");
    PanelArgs args = r.query;
    args.erase("name");
    args.erase("command");
    std::string error = RunPanelCommand(name->second, command->second, args);
    if (!error.empty()) return JsonError(400, error);
    console_.PanelChanged(name->second);
    return Json(200, "{\"ok\":true}");
  }
  return JsonError(404, "not found");
}

HttpResponse ConsoleServer::Events() {
  HttpResponse r;
  r.content_type = "text/event-stream";
  r.headers.emplace_back("Cache-Control", "no-store");
  auto guard = std::make_shared<PageGuard>(console_);
  auto sent = std::make_shared<uint64_t>(0);
  auto pending = std::make_shared<std::string>();
  auto quiet_since = std::make_shared<int64_t>(SteadyNowMs());
  HttpFront* front = front_.get();
  r.stream = [this, guard, sent, pending, quiet_since, front](uint64_t, char* buffer, size_t max) -> ssize_t {
    while (pending->empty()) {
      if (front->Stopping() || State().stop.load()) return -1;
      uint64_t version = console_.WaitForChange(*sent, 1000);
      if (version != *sent) {
        *pending = "data: " + console_.StateJson(sent.get()) + "\n\n";
        *quiet_since = SteadyNowMs();
      } else if (SteadyNowMs() - *quiet_since > 5000) {
        // A comment now and then lets a closed page be noticed.
        *pending = ": keep-alive\n\n";
        *quiet_since = SteadyNowMs();
      }
    }
    size_t n = std::min(max, pending->size());
    std::memcpy(buffer, pending->data(), n);
    pending->erase(0, n);
    return static_cast<ssize_t>(n);
  };
  return r;
}

HttpResponse ConsoleServer::OpenCommand(const HttpRequest& r) {
  int64_t id = 0;
  if (!ParseId(r.query, "id", id) || !CommandOpensDocument(static_cast<int>(id)) ||
      !GetShell().Available(static_cast<int>(id))) {
    return HttpResponse::Text(404, "Not available\n");
  }
  int64_t before = console_.LastDocumentId();
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  PostToMainLoop([id, done] {
    GetShell().Dispatch(static_cast<int>(id));
    done->set_value();
  });
  if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    return HttpResponse::Text(504, "The server is busy; try again.\n");
  }
  int64_t document = console_.NewestDocument(before);
  if (document == 0) {
    HttpResponse reply = HttpResponse::Text(200, "There is nothing to show.\n");
    return reply;
  }
  return ServeDocument(document);
}

HttpResponse ConsoleServer::ServeDocument(int64_t id) {
  std::string target = console_.DocumentTarget(id);
  if (target.empty()) return HttpResponse::Text(404, "Unknown document\n");
  if (IsWebAddress(target)) {
    HttpResponse r;
    r.status = 302;
    r.headers.emplace_back("Location", target);
    return r;
  }
  std::string path = fs::Resolve(target);
  HttpResponse r = FileResponse(path);
  if (r.status == 404) return HttpResponse::Text(404, "The file " + target + " could not be opened.\n");
  return r;
}

HttpResponse ConsoleServer::ServeStatic(const std::string& path) {
  auto file = fs::ResolveUnder(options_.web_folder, path);
  if (!file) return HttpResponse::Text(404, "Not found\n");
  return FileResponse(*file);
}
