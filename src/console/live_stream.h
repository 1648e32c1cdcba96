// Server-sent event streams of live models (the console state, the system monitor, the list
// view): the first event describes the whole model, later ones what changed since the event
// before, and a keep-alive comment goes out when all is quiet so that a closed page is
// noticed. A page holds the model open while its stream lasts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/http_front.h"

struct LiveSource {
  // Waits up to `timeout_ms` for a version other than `seen`; returns the current version.
  std::function<uint64_t(uint64_t seen, int timeout_ms)> wait;
  // The event (JSON) for a page that has seen version `seen` (0: nothing yet): the whole
  // model, or only what changed since. Moves `seen` to the version the event describes.
  std::function<std::string(uint64_t& seen)> event;
  // Called when a page's stream begins and when it ends.
  std::function<void()> opened;
  std::function<void()> closed;
  // False once the page's session ended: the stream then ends at its next wake-up (within
  // about a second). Unset: the stream lasts as long as the front.
  std::function<bool()> alive;
};

// The stream ends when `front` or the server stops, or its session ends; `front` must outlive it (the front's
// Join ends every stream first).
HttpResponse LiveStream(LiveSource source, const HttpFront& front);

// Live models served at "/api/<name>/events"; registered while the program is put together.
// Every stream works on its own copy of `source`: state its functions hold by value is one
// page's own.
void RegisterLiveSource(const std::string& name, LiveSource source);
// False when no model is registered under `name`.
bool FindLiveSource(const std::string& name, LiveSource& source);
