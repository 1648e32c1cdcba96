// The 40 sessions of the client link, one per port, and their supervisor `SocketMaster`.
// A stuck session is ended by cooperative cancellation: its run is flagged and its
// connection shut down, and a new run starts on the same record at once; the old thread
// finishes by itself and touches neither the record nor the slot again.
#pragma once

constexpr int kSessionCount = 40;
constexpr int kFirstSessionSlot = 5;

// Starts the supervisor thread (once). It waits 4 seconds, starts the sessions 150 ms
// apart, enables them 7 seconds later and then watches them every 2 seconds.
void StartSocketMaster();

// Whether StartSocketMaster was called: the client link is part of this run.
bool SocketMasterLaunched();
// True while the supervisor watches sessions that take connections: false before the
// sessions are enabled, once they are switched off, and after the supervisor has ended.
bool SocketMasterServing();

// Shutdown: waits up to 2 seconds for busy sessions, logs each port's graceful or forced
// end, and cancels every session.
void ShutdownSessions();
