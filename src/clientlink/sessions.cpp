/*
 * Runs the client link's listening sessions and the supervisor thread that starts, watches and
 * restarts them. Each SessionRecord owns one port and one socket-table slot. A detached
 * SocketHandler thread accepts one connection at a time on that slot and serves commands until the
 * client ends it. The handler stamps busy_since when a connection arrives and clears it when the
 * connection ends, and SocketMaster compares that stamp with the busy limit every watch round. A
 * stuck or unstarted record gets a fresh SessionRun through CancelRun and StartRun, while the
 * cancelled thread sees its flag and leaves the record to its successor.
 */
#include "clientlink/sessions.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "clientlink/commands.h"
#include "clientlink/dispatcher.h"
#include "clientlink/link_metrics.h"
#include "clientlink/socket_table.h"
#include "clientlink/status_line.h"
#include "foundation/log.h"
#include "foundation/product_state.h"
#include "foundation/shutdown.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/state.h"

namespace {

// A connection held this long, scaled by SleepScale in BusyLimitMs, counts as stuck.
constexpr int64_t kBusyLimitMs = 40000;
constexpr int64_t kWatchdogPeriodMs = 2000;
// A broken accept backdates busy_since by this much. At the next watch round, now is already past
// busy + 40000 at a scale of 1, so the record is restarted without waiting out the limit.
constexpr int64_t kBrokenBusyOffsetMs = 60000;

// One thread's turn on a session record; flagged when the supervisor gives up on it.
struct SessionRun {
  std::atomic<bool> cancel{false};
};

struct SessionRecord {
  int number = 0;
  int slot = 0;
  int port = 0;
  // Steady-clock milliseconds at which the current connection was accepted, or 0 while the record
  // waits or is idle. The handler writes it and the supervisor and ShutdownSessions read it, hence
  // atomic.
  std::atomic<int64_t> busy_since{0};
  // Guards `run`, which StartRun and CancelRun may touch from the supervisor and from shutdown.
  std::mutex run_mutex;
  std::shared_ptr<SessionRun> run;
  bool alive = false;  // supervisor only
};

// Indexed by session number. `port` stays 0 until SocketMaster fills the record, which is how
// ShutdownSessions skips records never started.
SessionRecord records[kSessionCount];
std::once_flag master_started;
// Set inside the call_once, before the supervisor thread exists.
std::atomic<bool> master_launched{false};
std::atomic<bool> master_watching{false};  // the supervisor is in its watch loop

// For example, a scale of 0.5 gives 20000 ms.
int64_t BusyLimitMs() { return static_cast<int64_t>(kBusyLimitMs * SleepScale()); }

// True when either this run was given up or the whole process is stopping.
bool Ending(const SessionRun& run) { return run.cancel.load() || State().stop.load(); }

// Serves one connection until the client ends it or a receive fails.
void ServeConnection(SessionRecord& record, Connection& link, bool& quiet) {
  // Each command arrives as a number and is followed by a continuation number. Anything other than
  // kContinueMore, or a failed receive, ends the connection.
  Session session{link, record.port};
  for (;;) {
    int command = 0;
    if (!ListenNumber(link, command)) return;
    bool frequent = IsQuietCommand(command);
    // Frequent commands are logged only at level 2 and above, the others at level 1.
    if (LogLevel() >= (frequent ? 2 : 1)) {
      WriteLogF(1, "%d - %s on port %d\n", command, CommandName(command), record.port);
    }
    SetSessionProcessing(command, record.port);
    RefreshStatusLine();
    DispatchCommand(session, command);
    // Once any quiet command has been served, the end-of-connection log line is dropped below
    // level 2.
    if (frequent) quiet = true;
    int next = 0;
    if (!ListenNumber(link, next) || next != kContinueMore) return;
  }
}

// Accepts, serves and closes one connection after another for the life of one run. It returns when
// the run is cancelled, the process stops, or an accept comes back empty.
void SocketHandler(SessionRecord& record, std::shared_ptr<SessionRun> run) {
  std::string address = GetLinkEndpoint().address;
  WriteLogF(0, "-- HB SocketHandler - Starting thread for %s port %d\n",
            address.empty() ? "All Addresses" : address.c_str(), record.port);
  for (;;) {
    // Handlers idle here, checking once a second, until SocketMaster enables sockets.
    while (!Product().sockets_enabled.load()) {
      if (Ending(*run)) return;
      SleepUnlessStopped(1000, run->cancel);
    }
    if (Ending(*run)) return;
    SetSessionReady(record.port);
    RefreshStatusLine();

    // AcceptOnSlot watches `cancel`, so a cancel or stop ends this wait.
    std::shared_ptr<Connection> link = AcceptOnSlot(record.slot, record.port, run->cancel);
    // Checked before writing busy_since, so a cancelled run never stamps a record its successor
    // now owns.
    if (Ending(*run)) return;
    record.busy_since.store(SteadyNowMs());
    if (!link) {
      SetSessionExiting();
      RefreshStatusLine();
      WriteLogF(1, "\n\nSocketHandler (%d) - Bad/broken connection.  Flag thread for restart.\n", record.port);
      record.busy_since.store(SteadyNowMs() - kBrokenBusyOffsetMs);
      // `alive` stays true, so the restart comes from the backdated stamp and not from the alive
      // check.
      Sleep(3000);
      return;
    }
    bool quiet = false;
    GetLinkMetrics().sessions_active.Add();
    ServeConnection(record, *link, quiet);
    GetLinkMetrics().sessions_active.Sub();
    // A run the supervisor gave up on leaves the record to its successor.
    if (run->cancel.load()) return;
    if (!quiet || LogLevel() >= 2) WriteLog("CMD over... reset loop and beg\n", 0);
    // Cleared before the graceful close, so the up to 2000 ms drain is not counted as busy time.
    record.busy_since.store(0);
    CloseSlotGracefully(*link);
  }
}

// The thread holds its own copy of the run, so it outlives the run being replaced in the record.
// Returns false only when thread creation throws; the record then keeps its previous run.
bool StartRun(SessionRecord& record) {
  auto run = std::make_shared<SessionRun>();
  try {
    std::thread(SocketHandler, std::ref(record), run).detach();
  } catch (const std::system_error&) {
    return false;
  }
  // Stored after the detach. The new thread reads only its own copy, never record.run.
  std::lock_guard<std::mutex> lock(record.run_mutex);
  record.run = std::move(run);
  return true;
}

// Flags the record's run as given up and takes its connection away.
void CancelRun(SessionRecord& record) {
  std::shared_ptr<SessionRun> run;
  {
    std::lock_guard<std::mutex> lock(record.run_mutex);
    // Copied under the lock and flagged outside it.
    run = record.run;
  }
  if (run) run->cancel.store(true);
  // CancelSlot bumps the slot's generation, so any later release by the old thread is ignored.
  CancelSlot(record.slot);
}

// If the new thread cannot start, the record stays not alive and is retried next round. When no
// record is alive at all, the process is stopped and the critical-error path begins.
void RestartSession(SessionRecord& record) {
  CancelRun(record);
  record.busy_since.store(0);
  record.alive = StartRun(record);
  if (record.alive) return;
  WriteLog("SocketMaster - Failed to restart stuck thread handler!\n", 1);
  // This record's own `alive` is already false here, so only other live records prevent the
  // shutdown.
  for (const SessionRecord& r : records) {
    if (r.alive) return;
  }
  WriteLog("\n\n", 0);
  State().stop.store(true);
  Product().sockets_enabled.store(false);
  StartHandleCriticalError(1);
}

void SocketMaster() {
  const std::atomic<bool>& stop = State().stop;
  // Returns at once when stop is set during the first 4 seconds.
  if (!SleepUnlessStopped(4000, stop)) return;
  // Handlers wait in their enable loop until every record has been started.
  Product().sockets_enabled.store(false);
  const LinkEndpoint endpoint = GetLinkEndpoint();
  WriteLogF(1, "Creating %d HBsockets on ports %d through %d\n", kSessionCount, endpoint.first_port,
            endpoint.first_port + kSessionCount - 1);
  for (int n = 0; n < kSessionCount; ++n) {
    SessionRecord& record = records[n];
    record.number = n;
    record.slot = n + kFirstSessionSlot;
    // With the default first port 12060, this gives ports 12060 to 12099.
    record.port = endpoint.first_port + n;
    record.busy_since.store(0);
    record.alive = StartRun(record);
    Sleep(150);
  }
  WriteLog("Waiting on HBserver sockets\n", 1);
  if (!SleepUnlessStopped(7000, stop)) return;
  Product().sockets_enabled.store(true);
  WriteLog("Enabling HBserver sockets\n", 1);

  master_watching.store(true);
  // Clears master_watching on every way out of the loop, including the early return inside it.
  struct Unwatched {
    ~Unwatched() { master_watching.store(false); }
  } unwatched;
  while (!stop.load()) {
    SleepUnlessStopped(kWatchdogPeriodMs, stop);
    const int64_t now = SteadyNowMs();
    for (SessionRecord& record : records) {
      if (stop.load()) {
        WriteLog("SocketMaster has shut itself down\n", 1);
        return;
      }
      int64_t busy = record.busy_since.load();
      if (!record.alive) {
        RestartSession(record);  // a run that could not be started is tried again each round
      } else if (busy != 0 && now >= busy + BusyLimitMs()) {
        WriteLogF(1, "SocketMaster - Port %d stuck for %d seconds.  Restarting.\n", record.port,
                  static_cast<int>((now - busy) / 1000));
        RestartSession(record);
      }
    }
  }
  WriteLog("SocketMaster has shut itself down\n", 1);
}

}  // namespace

void StartSocketMaster() {
  std::call_once(master_started, [] {
    master_launched.store(true);
    std::thread(SocketMaster).detach();
  });
}

bool SocketMasterLaunched() { return master_launched.load(); }

bool SocketMasterServing() { return master_watching.load() && Product().sockets_enabled.load(); }

void ShutdownSessions() {
  // At most four polls 500 ms apart, so about 2 seconds, leaving early once every stamp is 0.
  for (int polls = 0; polls < 4; ++polls) {
    bool busy = false;
    for (const SessionRecord& r : records) busy = busy || r.busy_since.load() != 0;
    if (!busy) break;
    Sleep(500);
  }
  bool forced = false;
  for (SessionRecord& record : records) {
    if (record.port == 0) continue;  // never started
    if (record.busy_since.load() == 0) {
      WriteLogF(1, "HandleCriticalError - Graceful shutdown of Port %d\n", record.port);
    } else {
      WriteLogF(1, "HandleCriticalError - Forced shutdown of Port %d\n", record.port);
      forced = true;
    }
    // Every started record is cancelled, whether its end was graceful or forced.
    CancelRun(record);
  }
  SetSessionExiting();
  RefreshStatusLine();
  // Cancelled handlers get a moment to let go of their connections.
  if (forced) Sleep(500);
}
