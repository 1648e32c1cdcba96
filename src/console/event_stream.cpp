#include "console/event_stream.h"

#include "console/live_stream.h"

HttpResponse ConsoleEventStream(WebConsole& console, const HttpFront& front) {
  LiveSource source;
  source.wait = [&console](uint64_t seen, int timeout_ms) { return console.WaitForChange(seen, timeout_ms); };
  source.event = [&console](uint64_t& seen) { return console.StateJson(&seen); };
  source.opened = [&console] { console.PageOpened(); };
  source.closed = [&console] { console.PageClosed(); };
  return LiveStream(std::move(source), front);
}
