// The console thread's loop: work posted from any thread (menu commands, boxes that must
// run in order, the exit) runs here one item at a time, as the Windows message loop did.
#pragma once

#include <functional>

// Queues `task` for the loop. Safe from any thread.
void PostToMainLoop(std::function<void()> task);
// Runs queued tasks until QuitMainLoop is called.
void RunMainLoop();
void QuitMainLoop();
