// The operator's exit and the clean-up that ends the process.
#pragma once

// The operator's exit; `ask` false (a signal, the window going away) skips the question.
void ShutdownServer(bool ask);

// The clean-up that ends the process with exit code 1; with `recover` 1 the server
// starts again (it re-executes itself).
void HandleCriticalError(int recover);

// Starts HandleCriticalError on a thread of its own.
void StartHandleCriticalError(int recover);

// Remembers the command line for the relaunch.
void SetRelaunchArguments(int argc, char** argv);
