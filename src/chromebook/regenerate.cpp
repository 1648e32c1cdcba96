/*
 * Produces a finished device's logs and report again on a background thread per slot.
 * RegenerateDeviceOutput starts the slot's worker, or, while one is running, sets its again flag
 * so it does one more round. Each round waits until the run's own end of run has released the
 * slot, copies the slot under the table's lock, and runs create_logs on the copy. The Workers
 * mutex guards the running and again flags and the stored threads, and RegenerationPending reports
 * the running flag.
 */
#include "chromebook/regenerate.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "chromebook/chromebook_config.h"
#include "chromebook/device_actions.h"
#include "chromebook/run_steps.h"
#include "chromebook/endpoint.h"
#include "foundation/log.h"
#include "platform/console.h"

namespace {

// running is set from the start request to the end of Run; again requests one more round; thread
// is kept so the next start can join it.
struct Worker {
  bool running = false;
  bool again = false;
  std::jthread thread;
};

struct Workers {
  std::mutex mutex;
  std::array<Worker, kSlotCount> slots;
};

// Made on first use, after the slot table, so it is destroyed (its threads stopped and
// joined) before the table they read.
Workers& GetWorkers() {
  static Workers workers;
  return workers;
}

// The run's own end of run writes the same files: wait until it has let the slot go.
bool WaitForEndOfRun(int index, std::stop_token stop) {
  // The local condition variable is never notified, so each wait lasts one second unless a stop is
  // requested; the loop polls the slot until it is released or the thread is stopped.
  std::mutex m;
  std::condition_variable_any wake;
  for (;;) {
    bool busy = false;
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
      const Slot& s = slots[static_cast<size_t>(index)];
      // Busy only while the end of run has started and the slot is still in use.
      busy = s.end_of_run_started && s.in_use != 0;
    });
    if (!busy) return true;
    std::unique_lock<std::mutex> lock(m);
    if (wake.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; }) || stop.stop_requested()) {
      return false;
    }
  }
}

void ProduceAgain(int index) {
  Slot copy;
  // Copying under the lock lets create_logs run without holding the table's lock.
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) { copy = slots[static_cast<size_t>(index)]; });
  const RunContext ctx = CurrentRunContext();
  const std::string& serial = copy.record.serial_number;
  GetConsole().SetStatus(FormatText("Chromebook SN# %s (slot %d): producing its logs and report again...",
                                    serial.c_str(), index));
  WriteLogF(0, "Producing the output of Chromebook SN# %s (slot %d) again\n", serial.c_str(), index);
  // When reports are made on completion, the newest report for the serial is deleted before a new
  // one is produced.
  if (ctx.profile.report_on_completion != 0) DeleteNewestReport(ctx.report_folder, serial);
  ChromebookRunSteps().create_logs(copy, index, ctx);
  GetConsole().SetStatus(FormatText("Chromebook SN# %s (slot %d): logs and report produced again", serial.c_str(), index));
  GetConsole().PanelChanged(kChromebookPanelName);
}

void Run(int index, std::stop_token stop) {
  Workers& workers = GetWorkers();
  for (;;) {
    if (!WaitForEndOfRun(index, stop)) break;
    ProduceAgain(index);
    std::lock_guard<std::mutex> lock(workers.mutex);
    Worker& w = workers.slots[static_cast<size_t>(index)];
    // again is checked under the mutex, so requests that arrive during a round merge into one
    // further round.
    if (!w.again || stop.stop_requested()) break;
    w.again = false;
  }
  std::lock_guard<std::mutex> lock(workers.mutex);
  Worker& w = workers.slots[static_cast<size_t>(index)];
  w.running = false;
  w.again = false;
}

}  // namespace

void RegenerateDeviceOutput(int index) {
  // Out-of-range indexes are ignored.
  if (index < 0 || index >= kSlotCount) return;
  Workers& workers = GetWorkers();
  std::jthread finished;
  {
    std::lock_guard<std::mutex> lock(workers.mutex);
    Worker& w = workers.slots[static_cast<size_t>(index)];
    if (w.running) {
      w.again = true;
      return;
    }
    w.running = true;
    // The previous thread is taken out under the lock but joined outside it, because its Run takes
    // this mutex to clear its flags.
    finished = std::move(w.thread);
  }
  // The slot's last worker has ended its loop; joining it only collects the thread.
  if (finished.joinable()) finished.join();
  std::jthread thread([index](std::stop_token stop) { Run(index, stop); });
  std::lock_guard<std::mutex> lock(workers.mutex);
  workers.slots[static_cast<size_t>(index)].thread = std::move(thread);
}

bool RegenerationPending(int index) {
  if (index < 0 || index >= kSlotCount) return false;
  Workers& workers = GetWorkers();
  std::lock_guard<std::mutex> lock(workers.mutex);
  return workers.slots[static_cast<size_t>(index)].running;
}
