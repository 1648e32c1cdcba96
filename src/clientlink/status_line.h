// The client-link status line: the network-boot server's status, the latest session status
// and two more texts of that server, then the Chromebook endpoint while it runs.
#pragma once

#include <string>
#include <vector>

// Joins the non-empty parts with "    |    " (none after the last) and appends
// "   |    Chromebook Server : %s" when `chromebook_address` is not empty. `server_texts`
// holds the server's status text and its two further texts (missing ones count as empty).
std::string BuildStatusLine(const std::vector<std::string>& server_texts, const std::string& session_status,
                            const std::string& chromebook_address);

// The latest session status ("HB Ready %d", "Processing %-15s on port %d", "HB Exiting");
// the last writer wins.
void SetSessionStatus(const std::string& text);
std::string SessionStatus();

// Redraws the status line from the current values and rewrites the status title.
void RefreshStatusLine();
