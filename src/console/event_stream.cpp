#include "console/event_stream.h"

#include <cstring>
#include <memory>

#include "platform/clock.h"
#include "platform/state.h"

namespace {

// Keeps the count of open pages right for as long as an event stream lives.
struct PageGuard {
  explicit PageGuard(WebConsole& c) : console(c) { console.PageOpened(); }
  ~PageGuard() { console.PageClosed(); }
  WebConsole& console;
};

}  // namespace

HttpResponse ConsoleEventStream(WebConsole& console, const HttpFront& front) {
  HttpResponse r;
  r.content_type = "text/event-stream";
  r.headers.emplace_back("Cache-Control", "no-store");
  auto guard = std::make_shared<PageGuard>(console);
  auto sent = std::make_shared<uint64_t>(0);
  auto pending = std::make_shared<std::string>();
  auto quiet_since = std::make_shared<int64_t>(SteadyNowMs());
  r.stream = [&console, &front, guard, sent, pending, quiet_since](uint64_t, char* buffer, size_t max) -> ssize_t {
    while (pending->empty()) {
      if (front.Stopping() || State().stop.load()) return -1;
      uint64_t version = console.WaitForChange(*sent, 1000);
      if (version != *sent) {
        *pending = "data: " + console.StateJson(sent.get()) + "\n\n";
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
