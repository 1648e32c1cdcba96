/*
 * Runs the deferred queue's worker, which wakes on a period, takes ready entries one at a time and
 * runs each through the supplied work function. A new entry goes through AttemptWithRetries, while
 * an entry returned after a hold gets one attempt. Each result either finishes the entry, by
 * Finish and the settled callback together in Settle, after writing the error file when it failed,
 * or holds a database buffer that hit a connection error for another try later.
 * DeferredProcessorService owns the thread that runs this on the server's queue.
 */
#include "database/deferred_processor.h"

#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "platform/clock.h"

namespace {

// Program runs never reach the error file and are never retried on connection errors; print jobs
// are retried but not recorded.
bool Recorded(int kind) { return kind != kDeferredExecute && kind != kDeferredPrintReports; }
bool Retried(int kind) { return kind != kDeferredExecute; }

// Logs only at log level 2 or above, then calls the work function exactly once.
int Attempt(const TakenEntry& taken, const DeferredWorkFunction& work) {
  if (LogLevel() >= 2) {
    WriteLogF(0, "\n##  Processing Deferred Queue %d of type %s (%d) for %s\n", taken.position,
              DeferredLogName(taken.entry.kind).c_str(), taken.entry.kind, taken.entry.source.c_str());
  }
  return work(taken.entry);
}

// A database buffer the database could not take is kept rather than dropped: it holds up
// the buffers behind it (their order matters to the rows) until it is delivered.
void Keep(DeferredQueue& queue, const TakenEntry& taken) {
  // The seq stays in the queue until the hold ends, e.g. 30000 ms later at a sleep scale of 1.
  queue.Hold(taken.seq, SteadyNowMs() + static_cast<int64_t>(kDeferredHoldMs * SleepScale()));
}

void Settle(DeferredQueue& queue, const TakenEntry& taken, int result) {
  queue.Finish(taken.seq);
  const DeferredWork& work = GetDeferredWork();
  if (work.settled) work.settled(taken.entry, result);
}

// Returns false when a stop cut the retries short: the entry then stays for the next start.
bool Process(DeferredQueue& queue, const TakenEntry& taken, const DeferredWorkFunction& work,
             const std::atomic<bool>& stop) {
  const int kind = taken.entry.kind;
  // A held entry gets one attempt per hold: another connection error holds it again without
  // writing a new error block.
  if (taken.held) {
    int result = Attempt(taken, work);
    if (result == kDeferredConnectionError) {
      Keep(queue, taken);
      return true;
    }
    if (result != kDeferredSuccess) RecordUnprocessed(taken.entry, result);
    Settle(queue, taken, result);
    return true;
  }
  // No result means a stop cut a wait short: the entry is neither finished nor held, so it is
  // taken again after a restart.
  std::optional<int> last = AttemptWithRetries([&] { return Attempt(taken, work); }, Retried(kind), stop);
  if (!last) return false;
  const int result = *last;
  if (result != kDeferredSuccess && Recorded(kind)) RecordUnprocessed(taken.entry, result);
  // A database buffer still failing to connect after its retries has just been written to the
  // error file, and it is kept rather than settled.
  if (result == kDeferredConnectionError && kind == kDeferredDbOemFile) {
    Keep(queue, taken);
    return true;
  }
  Settle(queue, taken, result);
  return true;
}

}  // namespace

std::optional<int> AttemptWithRetries(const std::function<int()>& attempt, bool retried,
                                      const std::atomic<bool>& stop) {
  int result = kDeferredGeneralError;
  for (int number = 1; number <= kDeferredAttempts; ++number) {
    result = attempt();
    // Stops at the first result other than a connection error, when retries are off, or after the
    // last attempt with no wait after it; e.g. Connection, Connection, Success waits twice for
    // 5000 ms and logs retry 1 and 2.
    if (result != kDeferredConnectionError || !retried || number == kDeferredAttempts) break;
    if (!SleepUnlessStopped(kDeferredRetryMs, stop)) return std::nullopt;
    WriteLogF(0, "DBUpload retry %d\n", number);
  }
  return result;
}

// NEW_QUEUE 0 or 1 gives 200 ms; any other value gives 1000 ms.
int64_t DeferredWakePeriodMs(int new_queue) { return new_queue == 0 || new_queue == 1 ? 200 : 1000; }

void Deferred_Processor(DeferredQueue& queue, const DeferredWorkFunction& work, int64_t period_ms,
                        const std::atomic<bool>& stop) {
  while (SleepUnlessStopped(period_ms, stop)) {
    // After each wake it drains the entries ready now, stopping when Next has none, when a stop
    // cut retries short, or when stop is set.
    while (!stop) {
      std::optional<TakenEntry> taken = queue.Next(SteadyNowMs());
      if (!taken || !Process(queue, *taken, work, stop)) break;
    }
  }
  WriteLog("Deferred_Processor - cleanup and exit\n", 0);
}

Service& DeferredProcessorService() {
  static WorkerThread* thread = new WorkerThread([](const std::atomic<bool>& stop) {  // outlives a late exit
    Deferred_Processor(ServerDeferredQueue(), RunDeferredWork, DeferredWakePeriodMs(GetServerSettings().new_queue),
                       stop);
  });
  return *thread;
}
