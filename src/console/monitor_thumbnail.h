// The screen picture of a monitored client, for the monitor page's slots.
#pragma once

#include <string>

#include "platform/http_front.h"

// The picture of the slot at `ip` (dotted IPv4 text) with its own content type; 400 for any
// other text, 404 when the slot has no picture.
HttpResponse MonitorThumbnailReply(const std::string& ip);
