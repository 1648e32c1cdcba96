// The client table's side of the boot servers: a transfer's progress goes into its client's
// row, and an Apple client that names itself in an HTTP boot URL is marked for the monitor.
#pragma once

#include <cstdint>
#include <string>

// Sets the status of the row of `ip` (network order) under DHCP server `server`; the row
// keeps its MAC and expiry texts.
void ReportBootProgress(int server, uint32_t ip, const std::string& status);
// Marks the entry of `address_text` as Apple (architecture 255) and asks the monitor to
// redraw; 255, or 0 when the text names no entry.
int MarkAppleClient(const std::string& address_text);
