// console_login_bench: what a console page waits for, measured with libcurl against three
// running servers: one with its console on a bench-floor address (HTTPS, login), one on
// loopback with login required (HTTP, login) and one on loopback without login. It logs in 10
// times on the first, each on a new connection (the TLS handshake included), and takes the
// median. Then it opens 20 pages on each console (logged in, or with the anonymous session a
// loopback console gives without login), each holding its /api/events stream, and times GET
// /api/state on the three by turns, spread over the pages on their kept-alive connections, so
// that a busy machine weighs on all alike.
//
// Usage: console_login_bench FLOOR_URL CACERT NAME PASSWORD LOGIN_URL LOGIN_PASSWORD LOOPBACK_URL
//   (LOGIN_URL: the loopback console with login required, NAME logs in with LOGIN_PASSWORD)
//   Prints one JSON line: {"login_median_ms":..,"floor_state_median_ms":..,
//   "login_state_median_ms":..,"loopback_state_median_ms":..}
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kLogins = 10;
constexpr int kPages = 20;
constexpr int kStateRequests = 400;  // per console


size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One connection of a page, kept alive between its requests.
class Connection {
 public:
  Connection(std::string base_url, const std::string& cacert)
      : base_url_(std::move(base_url)), curl_(curl_easy_init(), curl_easy_cleanup) {
    curl_easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl_.get(), CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(curl_.get(), CURLOPT_HEADERFUNCTION, Collect);
    curl_easy_setopt(curl_.get(), CURLOPT_HEADERDATA, &headers_);
    curl_easy_setopt(curl_.get(), CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl_.get(), CURLOPT_TIMEOUT, 20L);
    if (cacert != "-") curl_easy_setopt(curl_.get(), CURLOPT_CAINFO, cacert.c_str());
  }

  // The status of one request; the body in Body().
  long Request(const std::string& path, const std::string& form = {}, const std::string& token = {}) {
    body_.clear();
    headers_.clear();
    std::string url = base_url_ + path;
    curl_easy_setopt(curl_.get(), CURLOPT_URL, url.c_str());
    if (form.empty()) {
      curl_easy_setopt(curl_.get(), CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(curl_.get(), CURLOPT_POSTFIELDS, form.c_str());
    }
    curl_slist* list = nullptr;
    if (!token.empty()) list = curl_slist_append(list, ("X-HB-Token: " + token).c_str());
    curl_easy_setopt(curl_.get(), CURLOPT_HTTPHEADER, list);
    long status = 0;
    if (curl_easy_perform(curl_.get()) == CURLE_OK) curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &status);
    curl_easy_setopt(curl_.get(), CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);
    return status;
  }

  const std::string& Body() const { return body_; }
  const std::string& BaseUrl() const { return base_url_; }
  CURL* Handle() { return curl_.get(); }

 private:
  std::string base_url_;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl_;
  std::string body_;
  std::string headers_;
};

std::string TokenOf(const std::string& json) {
  std::smatch match;
  return std::regex_search(json, match, std::regex("\"token\":\"([^\"]+)\"")) ? match[1].str() : std::string();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A page: its connection, its session, and its event stream.
struct Page {
  Page(const std::string& url, const std::string& cacert) : connection(url, cacert), stream(url, cacert) {}
  Connection connection;
  Connection stream;
  std::string token;
  std::atomic<bool> streaming{false};
  std::thread reader;
};

std::atomic<bool> stopping{false};

size_t StreamBytes(char*, size_t size, size_t count, void* page) {
  static_cast<Page*>(page)->streaming = true;
  return size * count;
}

int StreamProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return stopping ? 1 : 0; }

// Opens a page: logs in with `form` (anonymous session when empty) and starts its stream.
std::unique_ptr<Page> OpenPage(const std::string& url, const std::string& cacert, const std::string& form) {
  auto page = std::make_unique<Page>(url, cacert);
  long status = form.empty() ? page->connection.Request("/api/session") : page->connection.Request("/api/login", form);
  page->token = TokenOf(page->connection.Body());
  if (status != 200 || page->token.empty()) {
    std::fprintf(stderr, "%s: no session (%ld): %s\n", url.c_str(), status, page->connection.Body().c_str());
    return nullptr;
  }
  // The stream goes with the page's cookie, as a browser's EventSource sends it.
  curl_slist* cookies = nullptr;
  curl_easy_getinfo(page->connection.Handle(), CURLINFO_COOKIELIST, &cookies);
  for (curl_slist* c = cookies; c != nullptr; c = c->next) {
    curl_easy_setopt(page->stream.Handle(), CURLOPT_COOKIELIST, c->data);
  }
  curl_slist_free_all(cookies);
  CURL* stream = page->stream.Handle();
  const std::string events = url + "/api/events?token=" + page->token;
  curl_easy_setopt(stream, CURLOPT_URL, events.c_str());
  curl_easy_setopt(stream, CURLOPT_TIMEOUT, 0L);
  curl_easy_setopt(stream, CURLOPT_WRITEFUNCTION, StreamBytes);
  curl_easy_setopt(stream, CURLOPT_WRITEDATA, page.get());
  curl_easy_setopt(stream, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(stream, CURLOPT_XFERINFOFUNCTION, StreamProgress);
  page->reader = std::thread([stream] { curl_easy_perform(stream); });
  return page;
}

// The time of one GET /api/state of `page`; negative when it was not answered with 200.
double StateTime(Page& page) {
  auto start = std::chrono::steady_clock::now();
  long status = page.connection.Request("/api/state?token=" + page.token, {}, page.token);
  double ms = MsSince(start);
  if (status != 200) {
    std::fprintf(stderr, "%s/api/state answered %ld: %s\n", page.connection.BaseUrl().c_str(), status,
                 page.connection.Body().c_str());
    return -1;
  }
  return ms;
}

std::string WithoutSlash(std::string url) {
  if (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s FLOOR_URL CACERT NAME PASSWORD LOGIN_URL LOGIN_PASSWORD LOOPBACK_URL\n", argv[0]);
    return 2;
  }
  const std::string floor = WithoutSlash(argv[1]);
  const std::string cacert = argv[2];
  const std::string login_console = WithoutSlash(argv[5]);
  const std::string loopback = WithoutSlash(argv[7]);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::unique_ptr<char, decltype(&curl_free)> name(curl_easy_escape(nullptr, argv[3], 0), curl_free);
  std::unique_ptr<char, decltype(&curl_free)> password(curl_easy_escape(nullptr, argv[4], 0), curl_free);
  const std::string form = std::string("name=") + name.get() + "&password=" + password.get();
  std::unique_ptr<char, decltype(&curl_free)> login_password(curl_easy_escape(nullptr, argv[6], 0), curl_free);
  const std::string login_form = std::string("name=") + name.get() + "&password=" + login_password.get();

  std::vector<double> logins;
  for (int i = 0; i < kLogins; ++i) {
    Connection fresh(floor, cacert);
    auto start = std::chrono::steady_clock::now();
    long status = fresh.Request("/api/login", form);
    logins.push_back(MsSince(start));
    if (status != 200) {
      std::fprintf(stderr, "login answered %ld: %s\n", status, fresh.Body().c_str());
      return 1;
    }
  }

  std::vector<std::unique_ptr<Page>> floor_pages, login_pages, loopback_pages;
  // Ends every page's stream reader before the pages go, on every way out.
  auto finish = [&](int code) {
    stopping = true;
    for (auto* pages : {&floor_pages, &login_pages, &loopback_pages}) {
      for (auto& page : *pages) {
        if (page && page->reader.joinable()) page->reader.join();
      }
    }
    return code;
  };
  for (int i = 0; i < kPages; ++i) {
    floor_pages.push_back(OpenPage(floor, cacert, form));
    login_pages.push_back(OpenPage(login_console, "-", login_form));
    loopback_pages.push_back(OpenPage(loopback, "-", {}));
    if (!floor_pages.back() || !login_pages.back() || !loopback_pages.back()) return finish(1);
  }
  // Every page's stream has delivered its first event before the clock runs.
  auto streaming = [](const auto& pages) {
    return std::all_of(pages.begin(), pages.end(), [](const auto& p) { return p->streaming.load(); });
  };
  auto wait_start = std::chrono::steady_clock::now();
  while (!streaming(floor_pages) || !streaming(login_pages) || !streaming(loopback_pages)) {
    if (MsSince(wait_start) > 20000) {
      std::fprintf(stderr, "not every event stream started\n");
      return finish(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  std::vector<double> floor_times, login_times, loopback_times;
  for (int i = 0; i < kStateRequests; ++i) {
    size_t p = static_cast<size_t>(i % kPages);
    double a = StateTime(*floor_pages[p]);
    double b = StateTime(*login_pages[p]);
    double c = StateTime(*loopback_pages[p]);
    if (a < 0 || b < 0 || c < 0) return finish(1);
    floor_times.push_back(a);
    login_times.push_back(b);
    loopback_times.push_back(c);
  }
  finish(0);
  std::printf(
      "{\"login_median_ms\":%.2f,\"floor_state_median_ms\":%.3f,\"login_state_median_ms\":%.3f,"
      "\"loopback_state_median_ms\":%.3f}\n",
      Median(logins), Median(floor_times), Median(login_times), Median(loopback_times));
  return 0;
}
