// console_login_bench: what a console page waits for, measured with libcurl against the real
// server. With a NAME it first logs in 10 times, each on a new connection (the TLS handshake
// included), and prints the median. Then it opens 20 pages (each logged in with NAME, or with
// the anonymous session a loopback console gives without login), each holding its
// /api/events stream, and times 100 GET /api/state spread over them on their kept-alive
// connections.
//
// Usage: console_login_bench URL CACERT [NAME PASSWORD]      (CACERT "-" for plain HTTP)
//   Prints one JSON line: {"login_median_ms":..,"state_median_ms":..}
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
constexpr int kStateRequests = 100;

std::string base_url;
std::string cacert;

size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One connection of a page, kept alive between its requests.
class Connection {
 public:
  Connection() : curl_(curl_easy_init(), curl_easy_cleanup) {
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
    std::string url = base_url + path;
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
  CURL* Handle() { return curl_.get(); }

 private:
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

// A page: its connection, logged in (or with an anonymous session), and its event stream.
struct Page {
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s URL CACERT [NAME PASSWORD]\n", argv[0]);
    return 2;
  }
  base_url = argv[1];
  if (!base_url.empty() && base_url.back() == '/') base_url.pop_back();
  cacert = argv[2];
  const bool login = argc == 5;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::unique_ptr<char, decltype(&curl_free)> name(login ? curl_easy_escape(nullptr, argv[3], 0) : nullptr, curl_free);
  std::unique_ptr<char, decltype(&curl_free)> password(login ? curl_easy_escape(nullptr, argv[4], 0) : nullptr,
                                                       curl_free);
  const std::string form = login ? std::string("name=") + name.get() + "&password=" + password.get() : "";

  double login_median = 0;
  if (login) {
    std::vector<double> times;
    for (int i = 0; i < kLogins; ++i) {
      Connection fresh;
      auto start = std::chrono::steady_clock::now();
      long status = fresh.Request("/api/login", form);
      times.push_back(MsSince(start));
      if (status != 200) {
        std::fprintf(stderr, "login answered %ld: %s\n", status, fresh.Body().c_str());
        return 1;
      }
    }
    login_median = Median(times);
  }

  std::vector<std::unique_ptr<Page>> pages;
  for (int i = 0; i < kPages; ++i) {
    auto page = std::make_unique<Page>();
    long status = login ? page->connection.Request("/api/login", form) : page->connection.Request("/api/session");
    page->token = TokenOf(page->connection.Body());
    if (status != 200 || page->token.empty()) {
      std::fprintf(stderr, "page %d got no session (%ld): %s\n", i, status, page->connection.Body().c_str());
      return 1;
    }
    // The stream goes with the page's cookie, as a browser's EventSource sends it.
    curl_slist* cookies = nullptr;
    curl_easy_getinfo(page->connection.Handle(), CURLINFO_COOKIELIST, &cookies);
    for (curl_slist* c = cookies; c != nullptr; c = c->next) {
      curl_easy_setopt(page->stream.Handle(), CURLOPT_COOKIELIST, c->data);
    }
    curl_slist_free_all(cookies);
    CURL* stream = page->stream.Handle();
    const std::string url = base_url + "/api/events?token=" + page->token;
    curl_easy_setopt(stream, CURLOPT_URL, url.c_str());
    curl_easy_setopt(stream, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(stream, CURLOPT_WRITEFUNCTION, StreamBytes);
    curl_easy_setopt(stream, CURLOPT_WRITEDATA, page.get());
    curl_easy_setopt(stream, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(stream, CURLOPT_XFERINFOFUNCTION, StreamProgress);
    page->reader = std::thread([stream] { curl_easy_perform(stream); });
    pages.push_back(std::move(page));
  }
  // Every page's stream has delivered its first event before the clock runs.
  auto wait_start = std::chrono::steady_clock::now();
  while (!std::all_of(pages.begin(), pages.end(), [](const auto& p) { return p->streaming.load(); })) {
    if (MsSince(wait_start) > 20000) {
      std::fprintf(stderr, "not every event stream started\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  std::vector<double> times;
  for (int i = 0; i < kStateRequests; ++i) {
    Page& page = *pages[static_cast<size_t>(i % kPages)];
    auto start = std::chrono::steady_clock::now();
    long status = page.connection.Request("/api/state?token=" + page.token, {}, page.token);
    times.push_back(MsSince(start));
    if (status != 200) {
      std::fprintf(stderr, "/api/state answered %ld: %s\n", status, page.connection.Body().c_str());
      return 1;
    }
  }
  stopping = true;
  for (auto& page : pages) page->reader.join();
  std::printf("{\"login_median_ms\":%.2f,\"state_median_ms\":%.3f}\n", login_median, Median(times));
  return 0;
}
