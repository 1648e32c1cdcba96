/*
 * Fixes the end once from the scaled duration, then sleeps in slices of at most 10 ms, checking
 * the stop flag before each slice.
 */
#include "netboot/wait.h"

#include <algorithm>
#include <thread>

#include "platform/clock.h"

bool NetbootWait(int64_t ms, const std::atomic<bool>& stop) {
  const int64_t end = SteadyNowMs() + static_cast<int64_t>(static_cast<double>(ms) * SleepScale());
  while (!stop.load()) {
    const int64_t left = end - SteadyNowMs();
    if (left <= 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 10)));
  }
  return false;
}
