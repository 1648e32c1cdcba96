// Producing a finished device's output again after the operator completed its record: on a
// worker thread per slot, after any end of run of the slot, one at a time per slot.
#pragma once

#include <string>

// Queues slot `index` for its output to be made again (a request while one runs makes it run
// once more afterwards). Progress goes to the console's status line.
void RegenerateDeviceOutput(int index);

// True while a regeneration of slot `index` is queued or running.
bool RegenerationPending(int index);
