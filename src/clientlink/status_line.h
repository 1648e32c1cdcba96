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

// The latest session status; the last writer wins. Setting it is one atomic store, since
// every command of every session sets it.
void SetSessionReady(int port);                   // "HB Ready %d"
void SetSessionProcessing(int command, int port);  // "Processing %-15s on port %d"
void SetSessionExiting();                         // "HB Exiting"
std::string SessionStatus();

// Asks for the status line to be redrawn from the current values and the status title to be
// rewritten. Returns at once; one drawing thread redraws at most every 50 ms, always after
// the latest request.
void RefreshStatusLine();
