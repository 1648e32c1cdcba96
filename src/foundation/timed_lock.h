// A lock waited for with a time limit. A waiter that times out logs it and does not hold
// the lock: it must not touch the guarded data (it skips the work, or waits again where
// skipping would lose data).
#pragma once

#include <chrono>
#include <mutex>
#include <string>

class TimedLock {
 public:
  TimedLock(std::timed_mutex& mutex, std::chrono::milliseconds wait, const char* what);
  ~TimedLock();
  TimedLock(const TimedLock&) = delete;
  TimedLock& operator=(const TimedLock&) = delete;

  bool Held() const { return held_; }
  explicit operator bool() const { return held_; }

 private:
  std::timed_mutex& mutex_;
  bool held_;
};
