// The two clocks: the date clock (local time, TZ honoured) for everything that shows or
// stores a date, and the steady clock for waits. Tests may fix the date and scale the waits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>

// Seconds since the epoch by the date clock.
std::time_t DateNow();
// Local broken-down time of `t`.
std::tm LocalTime(std::time_t t);
// Replaces the date clock (tests); an empty function restores the system clock.
void SetDateClock(std::function<std::time_t()> clock);

// Milliseconds of the steady clock.
int64_t SteadyNowMs();

// Sleeps for `ms` milliseconds times the wait scale (1 unless HB_SLEEP_SCALE or
// SetSleepScale says otherwise).
void Sleep(int64_t ms);
// As Sleep, but returns early (false) once `stop` is set; checked at least every 100 ms.
bool SleepUnlessStopped(int64_t ms, const std::atomic<bool>& stop);
void SetSleepScale(double scale);
double SleepScale();
