// The server-sent event stream that keeps a page up to date: the whole console state at
// each change, a keep-alive comment when quiet. The page counts as open while it lasts.
#pragma once

#include "console/web_console.h"
#include "platform/http_front.h"

// The stream ends when `front` stops or the server stops. `console` and `front` must
// outlive the stream (the front's Join ends every stream first).
HttpResponse ConsoleEventStream(WebConsole& console, const HttpFront& front);
