// The kinds of answer the console's routes give: JSON, JSON errors, files.
#pragma once

#include <string>

#include "platform/http_front.h"

HttpResponse JsonReply(int status, const std::string& json);
// {"error": message}
HttpResponse JsonError(int status, const std::string& message);
// A regular file, streamed from its descriptor, typed by its extension; 404 otherwise.
HttpResponse FileReply(const std::string& path);
