// The two background scans over the client tables of the running servers: the next-free
// scan (every second) and the silent-client ping (every 10 seconds).
#pragma once

#include <atomic>

// One pass of the next-free scan over the running servers, which also saves the
// reservations of a server whose leases changed.
void DHCP_Find_Next_Free_Slot_pass();
// One pass of the silent-client ping: clients in state 3 or 4 silent for more than 60 s
// that do not answer become idle.
void DHCP_PingSilent_pass();

// The thread bodies: a pass every second (once a server is configured), or every 10 s,
// while the servers run, until `stop`.
void DHCP_Find_Next_Free_Slot_thread(const std::atomic<bool>& stop);
void DHCP_PingSilent_thread(const std::atomic<bool>& stop);
