/*
 * Polls `done` every 10 ms against the steady clock until it holds or the time runs out, then asks
 * once more.
 */
#include "support/wait_until.h"

#include <unistd.h>

#include "platform/clock.h"

bool WaitUntil(const std::function<bool()>& done, int64_t ms) {
  const int64_t end = SteadyNowMs() + ms;
  while (SteadyNowMs() < end) {
    if (done()) return true;
    ::usleep(10000);
  }
  return done();
}
