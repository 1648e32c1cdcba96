// The documents the console shows in the operator's browser: files the server opened
// (logs, notices, reports) and web pages it points to.
#pragma once

#include <cstdint>

#include "console/web_console.h"
#include "platform/http_front.h"

// The document `id` of the console's list: the file, or a redirect to a web address.
HttpResponse DocumentReply(WebConsole& console, int64_t id);

// Runs menu command `command` (one that opens a document) on the main loop and answers
// with the document it opened. When the main loop is busy for 10 s the command is called
// off and 503 says so: it never runs after its page was told it failed.
HttpResponse OpenCommandReply(WebConsole& console, int command);
