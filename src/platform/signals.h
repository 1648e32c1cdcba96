// Process signals: SIGPIPE is ignored (a closed peer is a failed send, never a death);
// SIGTERM and SIGINT are taken by one thread and handed to the exit path.
#pragma once

#include <functional>

// Call first in main, before any thread exists: ignores SIGPIPE and blocks SIGTERM and
// SIGINT in every thread created afterwards.
void PrepareSignals();

// Starts the thread that waits for SIGTERM or SIGINT and calls `on_stop` with the signal
// (each time one arrives).
void StartSignalThread(std::function<void(int)> on_stop);
