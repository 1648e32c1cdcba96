// The server-sent event stream that keeps a page up to date: the whole console state at
// each change, a keep-alive comment when quiet. The page counts as open while it lasts.
#pragma once

#include <functional>
#include <memory>

#include "console/console_sessions.h"
#include "console/web_console.h"
#include "platform/http_front.h"

// The state as `session` sees it. The stream ends when `front` stops, the server stops or
// `alive` says the session ended. `console` and `front` must outlive the stream (the
// front's Join ends every stream first).
HttpResponse ConsoleEventStream(WebConsole& console, const HttpFront& front, std::shared_ptr<ConsoleSession> session,
                                std::function<bool()> alive);
