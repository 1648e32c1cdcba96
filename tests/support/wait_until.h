// Tests wait for the state they assert to come about, never for a fixed time.
#pragma once

#include <cstdint>
#include <functional>

// Asks `done` every 10 ms until it holds or `ms` have passed; whether it held at the end.
bool WaitUntil(const std::function<bool()>& done, int64_t ms = 10000);
