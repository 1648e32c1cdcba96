/*
 * Scoped timed-mutex guard: the constructor waits up to `wait` and logs a timeout; the destructor
 * unlocks only a lock it took.
 */
#include "foundation/timed_lock.h"

#include "foundation/log.h"

TimedLock::TimedLock(std::timed_mutex& mutex, std::chrono::milliseconds wait, const char* what)
    : mutex_(mutex), held_(mutex.try_lock_for(wait)) {
  if (!held_) {
    WriteLogF(1, "Timed out after %lld ms waiting for the %s lock\n",
              static_cast<long long>(wait.count()), what);
  }
}

TimedLock::~TimedLock() {
  if (held_) mutex_.unlock();
}
