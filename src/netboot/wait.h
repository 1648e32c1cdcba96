// The waits of the network-boot threads: scaled like every long wait, and ended within
// 10 ms of a stop so that shutdown never waits on them.
#pragma once

#include <atomic>
#include <cstdint>

// Sleeps `ms` times the wait scale; false (early) once `stop` is set.
bool NetbootWait(int64_t ms, const std::atomic<bool>& stop);
