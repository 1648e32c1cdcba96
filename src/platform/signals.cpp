/*
 * Blocks SIGTERM and SIGINT in the calling thread, so threads started later inherit the mask, and
 * lets one detached thread take them with sigwait and pass each to the callback.
 */
#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void PrepareSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StartSignalThread(std::function<void(int)> on_stop) {
  std::thread([on_stop = std::move(on_stop)] {
    sigset_t set = StopSignals();
    for (;;) {
      int signal_number = 0;
      if (sigwait(&set, &signal_number) == 0) on_stop(signal_number);
    }
  }).detach();
}
