// The end-of-run threads: one per finished run, started once, never killed and never waited
// for by a new run in the same slot. Each waits for the manual-test results, writes the
// run's files from a copy of the slot, and then frees the slot if it still holds that run.
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "chromebook/run_steps.h"
#include "chromebook/endpoint.h"
#include "chromebook/endpoint_internal.h"
#include "foundation/log.h"
#include "platform/clock.h"

namespace {

constexpr int64_t kResultsWaitStepMs = 5000;

struct EndOfRunThread {
  int index = 0;
  std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread;
};

std::mutex threads_mutex;
std::condition_variable threads_changed;
std::list<EndOfRunThread> threads;

int ThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

// Waits one step; false when the thread is asked to stop.
bool WaitStep(const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock<std::mutex> lock(mutex);
  auto step = std::chrono::milliseconds(static_cast<int64_t>(kResultsWaitStepMs * SleepScale()));
  return !wake.wait_for(lock, stop, step, [] { return false; });
}

// Whether the run can end: its manual tests are in, it failed, the operator stopped the wait,
// or the slot has gone to another run (the results can then no longer arrive).
bool ReadyToEnd(const Slot& slot, uint64_t run_id, bool manual_tests) {
  return slot.run_id != run_id || !manual_tests || slot.manual_tests == "Done" || slot.failed ||
         slot.phase == kPhaseStopped;
}

void EndOfRun(const std::stop_token& stop, int index, uint64_t run_id, Slot snapshot) {
  RunContext ctx = CurrentRunContext();
  const bool manual_tests = ctx.ManualTestsConfigured();
  WriteLogF(0, "%s: Launched Chromebook_EndOfErasure on index %d (%p) -- ThreadID %d, Thread %p\n",
            snapshot.record.serial_number.c_str(), index, static_cast<void*>(&snapshot), ThreadId(),
            static_cast<void*>(&snapshot));
  for (;;) {
    bool ready = false;
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
      ready = ReadyToEnd(slots[index], run_id, manual_tests);
      if (slots[index].run_id == run_id) snapshot = slots[index];
    });
    if (ready) break;
    if (!WaitStep(stop)) {
      WriteLogF(0, "%s  idx: %d  end of run not finished: the server stops\n", snapshot.record.serial_number.c_str(),
                index);
      return;
    }
  }
  const char* serial = snapshot.record.serial_number.c_str();
  if (snapshot.phase == kPhaseStopped) {
    WriteLogF(0, "\n%s  idx: %d *****  Stopping the slot.  No waiting on web component tests, etc *****\n", serial,
              index);
  } else {
    WriteLogF(0, "\n%s  idx: %d *****  component test complete -- ThreadID %d, Stage %d, Thread %p, Status %s *****\n",
              serial, index, ThreadId(), snapshot.phase, static_cast<void*>(&snapshot), snapshot.status.c_str());
  }
  ChromebookRunSteps().create_logs(snapshot, index, ctx);
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    if (slots[index].run_id == run_id) slots[index].in_use = 0;
  });
  WriteLogF(0, "Chromebook slotbusy Set to FALSE for SN# %s SLOT %d -- ThreadID %d, Stage %d, Thread %p, Status %s\n\n",
            serial, index, ThreadId(), snapshot.phase, static_cast<void*>(&snapshot), snapshot.status.c_str());
}

// Takes the threads that have ended out of the list (threads_mutex held), for the caller to
// join with the lock let go; their joins return at once.
std::list<EndOfRunThread> TakeEnded() {
  std::list<EndOfRunThread> ended;
  for (auto it = threads.begin(); it != threads.end();) {
    auto next = std::next(it);
    if (it->done->load()) ended.splice(ended.end(), threads, it);
    it = next;
  }
  return ended;
}

}  // namespace

void LaunchEndOfRun(int index) {
  if (index < 0 || index >= kSlotCount) {
    WriteLogF(0, "Bad index\n  ABORTING process of Chromtbook_EndOfErasure for idx %d\n", index);
    return;
  }
  bool launch = false;
  uint64_t run_id = 0;
  Slot snapshot;
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    Slot& slot = slots[index];
    snapshot = slot;
    if (slot.end_of_run_started) return;
    slot.end_of_run_started = true;
    run_id = slot.run_id;
    launch = true;
  });
  if (!launch) {
    WriteLogF(0, "\nMultiple threads Detected for Serial Number : %s  ABORTING!\n",
              snapshot.record.serial_number.c_str());
    return;
  }
  std::list<EndOfRunThread> ended;
  std::lock_guard<std::mutex> lock(threads_mutex);
  ended = TakeEnded();
  EndOfRunThread& added = threads.emplace_back();
  added.index = index;
  added.thread = std::jthread([index, run_id, snapshot = std::move(snapshot), done = added.done](
                                  std::stop_token stop) mutable {
    EndOfRun(stop, index, run_id, std::move(snapshot));
    {
      std::lock_guard<std::mutex> lock(threads_mutex);
      done->store(true);
    }
    threads_changed.notify_all();
  });
}

bool EndOfRunRunning(int index) {
  std::lock_guard<std::mutex> lock(threads_mutex);
  for (const EndOfRunThread& t : threads) {
    if (t.index == index && !t.done->load()) return true;
  }
  return false;
}

bool StopEndOfRunThreads(std::chrono::milliseconds timeout) {
  std::list<EndOfRunThread> ended_threads;
  std::unique_lock<std::mutex> lock(threads_mutex);
  for (EndOfRunThread& t : threads) t.thread.request_stop();
  bool all_ended = threads_changed.wait_for(lock, timeout, [] {
    for (const EndOfRunThread& t : threads) {
      if (!t.done->load()) return false;
    }
    return true;
  });
  ended_threads = TakeEnded();
  return all_ended;
}
