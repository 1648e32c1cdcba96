// ListenForBroadcastAnnouncement: the clients' broadcast announcements on UDP port 4960
// ("BROADCAST_PORT" of config/hosts.ini), received on one socket for every DHCP server and
// tied to the server whose address received them; each is written to the log as text.
#pragma once

#include <string>

#include "platform/service.h"

// The log text of one datagram: at most 127 bytes, cut at a NUL, control characters
// replaced by '.', and a line end.
std::string AnnouncementLogText(const char* bytes, size_t size);

// The listener, one per process; starting it again while it runs does nothing.
Service& BroadcastListener();
