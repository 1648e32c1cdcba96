/*
 * Implements the date clock and the scaled waits. A mutex guards the replaceable date function.
 * The wait scale is an atomic that is read from HB_SLEEP_SCALE on first use and can be changed
 * later. A zero, negative or unreadable scale becomes 1.
 */
#include "platform/clock.h"

#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

std::mutex clock_mutex;
std::function<std::time_t()> date_clock;

double ScaleFromEnvironment() {
  const char* text = std::getenv("HB_SLEEP_SCALE");
  if (text == nullptr) return 1.0;
  double value = std::atof(text);
  // atof gives 0 for text it cannot read, and 0 falls back to 1.
  return value > 0 ? value : 1.0;
}

std::atomic<double>& Scale() {
  static std::atomic<double> scale{ScaleFromEnvironment()};
  return scale;
}

}  // namespace

std::time_t DateNow() {
  std::lock_guard<std::mutex> lock(clock_mutex);
  // The replacement runs under the lock, so it must not call DateNow or SetDateClock itself, or
  // the call would block on the same mutex.
  if (date_clock) return date_clock();
  return std::time(nullptr);
}

std::tm LocalTime(std::time_t t) {
  std::tm result{};
  localtime_r(&t, &result);
  return result;
}

void SetDateClock(std::function<std::time_t()> clock) {
  std::lock_guard<std::mutex> lock(clock_mutex);
  date_clock = std::move(clock);
}

int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Sleep(int64_t ms) {
  if (ms <= 0) return;
  // The scale is applied before truncating to microseconds: 250 ms at scale 0.1 sleeps 25000 µs.
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms * 1000 * Scale().load())));
}

// With `ms` at zero or below, the end has already passed, so the result is true at once unless
// `stop` is already set.
bool SleepUnlessStopped(int64_t ms, const std::atomic<bool>& stop) {
  auto end = std::chrono::steady_clock::now() +
             std::chrono::microseconds(static_cast<int64_t>(ms * 1000 * Scale().load()));
  while (!stop.load()) {
    auto now = std::chrono::steady_clock::now();
    if (now >= end) return true;
    // Sleeps at most 100 ms at a time, so a set `stop` is seen within that delay.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(100)));
  }
  return false;
}

void SetSleepScale(double scale) { Scale().store(scale > 0 ? scale : 1.0); }

double SleepScale() { return Scale().load(); }
