/*
 * Connects the console to a LiveStream: it waits on the console's change counter, renders the
 * session's state for each event, and reports the page as opened and closed.
 */
#include "console/event_stream.h"

#include "console/console_access.h"
#include "console/live_stream.h"

HttpResponse ConsoleEventStream(WebConsole& console, const HttpFront& front, std::shared_ptr<ConsoleSession> session,
                                std::function<bool()> alive) {
  LiveSource source;
  source.wait = [&console](uint64_t seen, int timeout_ms) { return console.WaitForChange(seen, timeout_ms); };
  // The lambda holds its own copy of the session pointer, which keeps the session alive for as
  // long as the stream runs.
  source.event = [&console, session](uint64_t& seen) { return StateJsonFor(console, *session, &seen); };
  source.opened = [&console] { console.PageOpened(); };
  source.closed = [&console] { console.PageClosed(); };
  source.alive = std::move(alive);
  return LiveStream(std::move(source), front);
}
