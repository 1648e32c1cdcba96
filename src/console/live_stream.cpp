/*
 * Serves server-sent events by pulling: the response's stream function copies from a pending
 * string and refills it when it runs dry. A refill is either the source's event for a new version
 * or a keep-alive comment. The first refill is taken at once without waiting. Later refills wait
 * on the source for up to a second at a time, so a stop or an ended session is noticed within
 * about that long. Named sources sit in a map guarded by sources_mutex.
 */
#include "console/live_stream.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/state.h"

namespace {

constexpr int kKeepAliveMs = 5000;

// Tells the source that a page holds it for as long as the stream lives.
struct Holder {
  explicit Holder(const LiveSource& s) : source(s) {
    if (source.opened) source.opened();
  }
  ~Holder() {
    if (source.closed) source.closed();
  }
  LiveSource source;
};

std::mutex sources_mutex;
std::map<std::string, LiveSource>& Sources() {
  static std::map<std::string, LiveSource> sources;
  return sources;
}

}  // namespace

HttpResponse LiveStream(LiveSource source, const HttpFront& front) {
  HttpResponse r;
  r.content_type = "text/event-stream";
  r.headers.emplace_back("Cache-Control", "no-store");
  // Shared by the stream function's copies, so opened runs when the response is built and closed
  // runs when the last copy is destroyed.
  auto holder = std::make_shared<Holder>(source);
  auto seen = std::make_shared<uint64_t>(0);
  auto pending = std::make_shared<std::string>();
  auto quiet_since = std::make_shared<int64_t>(SteadyNowMs());
  r.stream = [&front, holder, seen, pending, quiet_since](uint64_t, char* buffer, size_t max) -> ssize_t {
    const LiveSource& s = holder->source;
    while (pending->empty()) {
      if (front.Stopping() || State().stop.load() || (s.alive && !s.alive())) return -1;
      // While seen is 0, no wait is made and the event always runs: this is how the first event
      // carries the whole model. After that, a wait that returns seen has timed out, and the
      // keep-alive comment goes out only after 5 s with nothing sent.
      uint64_t version = *seen == 0 ? 1 : s.wait(*seen, 1000);
      if (*seen == 0 || version != *seen) {
        *pending = "data: " + s.event(*seen) + "\n\n";
        *quiet_since = SteadyNowMs();
      } else if (SteadyNowMs() - *quiet_since > kKeepAliveMs) {
        *pending = ": keep-alive\n\n";
        *quiet_since = SteadyNowMs();
      }
    }
    // A buffer smaller than the message takes only part of it; the rest stays pending for the next
    // call.
    size_t n = std::min(max, pending->size());
    std::memcpy(buffer, pending->data(), n);
    pending->erase(0, n);
    return static_cast<ssize_t>(n);
  };
  return r;
}

void RegisterLiveSource(const std::string& name, LiveSource source) {
  std::lock_guard<std::mutex> lock(sources_mutex);
  // A second registration under the same name replaces the first.
  Sources()[name] = std::move(source);
}

bool FindLiveSource(const std::string& name, LiveSource& source) {
  std::lock_guard<std::mutex> lock(sources_mutex);
  auto it = Sources().find(name);
  if (it == Sources().end()) return false;
  // Copied out under the lock, so each stream works on its own copy.
  source = it->second;
  return true;
}
