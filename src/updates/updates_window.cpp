#include "updates/updates_window.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/internet.h"
#include "foundation/log.h"
#include "foundation/parts.h"
#include "foundation/shutdown.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service.h"
#include "platform/state.h"
#include "updates/installer.h"
#include "updates/update_catalogue.h"
#include "updates/updates_settings.h"

namespace {

constexpr const char* kChecking = "Checking available downloads...\n";
constexpr const char* kAvailable = "* Downloads are available\r\nSelected entries will be updated.";
constexpr const char* kGroup = "Product Updates";
constexpr const char* kSetupNotStarted = "Setup could not be started (see HBserver.log). The server keeps running.";

enum class Phase { kChecking, kListed, kUpdating, kDone };

using Job = std::function<void(const std::atomic<bool>& stop)>;

// The window's state. Its workers hold it too, so a check or a download that ends after
// the window closed writes into memory that is still there.
struct Window {
  std::mutex mutex;
  bool open = false;
  bool busy = false;  // a job (check or downloads) is running
  Job job;            // the job the worker runs next
  Phase phase = Phase::kChecking;
  bool ignore_clears = false;  // the ignore button reads "Clear Ignored"
  UpdatesList list;
  std::vector<bool> chosen;  // per line
  std::string message;
};

std::shared_ptr<Window> TheWindow() {
  static const std::shared_ptr<Window> window = std::make_shared<Window>();
  return window;
}

void Changed() { GetConsole().PanelChanged(kUpdatesWindowName); }

// The window's one worker: runs the job handed to it, a check or the downloads, never two at
// once. On the shutdown list, so the process joins it before it ends.
WorkerThread& Worker() {
  static WorkerThread worker([](const std::atomic<bool>& stop) {
    const std::shared_ptr<Window> w = TheWindow();
    Job job;
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      job = std::move(w->job);
      w->job = nullptr;
    }
    if (job) job(stop);
  });
  return worker;
}

bool Stopping(const std::atomic<bool>& stop) { return stop.load() || State().stop.load(); }

// Hands `job` to the worker; the caller has marked the window busy. A job that could not be
// started leaves the window as the caller set it, no longer busy.
void StartJob(const std::shared_ptr<Window>& w, Job job) {
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    w->job = std::move(job);
  }
  WorkerThread& worker = Worker();
  // The last job has cleared `busy` and is about to return; its thread is joined first.
  worker.Join(std::chrono::seconds(5));
  if (worker.Start()) return;
  WriteLog("The updates window's worker could not be started\n", 0);
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    w->job = nullptr;
    w->busy = false;
  }
  Changed();
}

// Starts a fresh check: the caller holds the lock and has made sure no worker runs.
void BeginCheckLocked(Window& w) {
  w.busy = true;
  w.phase = Phase::kChecking;
  w.list = UpdatesList{};
  w.chosen.clear();
  w.message = kChecking;
  w.ignore_clears = !GetUpdatesSettings().ignored.empty();
}

// Lists the checked catalogue, when the window still waits for it.
void FinishCheck(Window& w, UpdatesList list) {
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.busy = false;
    if (!w.open || w.phase != Phase::kChecking) return;
    w.phase = Phase::kListed;
    w.chosen = list.preselected;
    w.list = std::move(list);
    w.message = kAvailable;
  }
  Changed();
}

// Checks the catalogue and lists it; a server that began to end meanwhile shows nothing more.
void RunCheck(const std::shared_ptr<Window>& w) {
  UpdatesList list = CheckForUpdates();
  if (State().stop.load()) {
    std::lock_guard<std::mutex> lock(w->mutex);
    w->busy = false;
    return;
  }
  FinishCheck(*w, std::move(list));
}

void StartCheckWorker(const std::shared_ptr<Window>& w) {
  StartJob(w, [w](const std::atomic<bool>&) { RunCheck(w); });
}

// Shows `text` as the window's message; the texts of its steps are logged as well, so the
// run can be followed after the window has gone.
void SetMessage(Window& w, const std::string& text, bool logged = true) {
  if (logged) WriteLogF(0, "Updates window: %s\n", text.c_str());
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.message = text;
  }
  Changed();
}

// Ends the downloads' job, the window closed or left open; the page is told unless the
// server is ending.
void EndUpdates(Window& w, bool open) {
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.busy = false;
    w.phase = Phase::kDone;
    w.open = w.open && open;
  }
  if (!State().stop.load()) Changed();
}

// The Update button's job: downloads the chosen rows, showing each transfer's progress under
// its name, then either hands over to the installer (which restarts the server) or reloads
// the boot files and closes the window. Once the server is ending it starts nothing more.
void RunUpdates(const std::shared_ptr<Window>& w, const UpdatesList& list, const std::vector<size_t>& rows,
                const std::atomic<bool>& stop) {
  std::string downloading;
  const UpdatesOutcome outcome = ApplyUpdates(
      list, rows,
      [&](const std::string& text) {
        downloading = text;
        SetMessage(*w, text);
      },
      [&](const std::string& share) { SetMessage(*w, downloading + "\r\n" + share, false); });
  if (outcome.stopped || Stopping(stop)) {
    WriteLog("Updates window: stopped, the server is ending\n", 0);
    EndUpdates(*w, true);
    return;
  }
  SetMessage(*w, "Updates Complete");
  if (outcome.run_installer) {
    if (RunInstaller()) {
      SetMessage(*w, "Installing updates via Setup");
      Sleep(1000);
      ShutdownServer(false);
      return;
    }
    // Ending without an installer to start the server again would leave the bench without one.
    SetMessage(*w, kSetupNotStarted);
    EndUpdates(*w, true);
    return;
  }
  GetParts().reload_tftp_cache();
  // The last text stays a moment before the window closes.
  EndUpdates(*w, !SleepUnlessStopped(2000, State().stop));
}

std::string StartUpdates(const std::shared_ptr<Window>& w) {
  UpdatesList list;
  std::vector<size_t> rows;
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    if (w->phase != Phase::kListed || w->busy) return "The list of downloads is not ready.";
    for (size_t i = 0; i < w->chosen.size() && i < w->list.line_rows.size(); ++i) {
      if (w->chosen[i]) rows.push_back(w->list.line_rows[i]);
    }
    if (rows.empty()) return {};
    list = w->list;
    w->busy = true;
    w->phase = Phase::kUpdating;
  }
  Changed();
  StartJob(w, [w, list = std::move(list), rows = std::move(rows)](const std::atomic<bool>& stop) {
    RunUpdates(w, list, rows, stop);
  });
  return {};
}

// "Ignore Selected" adds the chosen rows' display names to the ignore list, "Clear Ignored"
// empties it; either way the list is checked and drawn again.
std::string ChangeIgnored(const std::shared_ptr<Window>& w) {
  std::vector<std::string> ignored;
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    if (w->phase != Phase::kListed || w->busy) return "The list of downloads is not ready.";
    if (!w->ignore_clears) {
      ignored = GetUpdatesSettings().ignored;
      for (size_t i = 0; i < w->chosen.size() && i < w->list.line_rows.size(); ++i) {
        if (!w->chosen[i]) continue;
        const std::string& name = w->list.rows[w->list.line_rows[i]].display;
        if (std::find(ignored.begin(), ignored.end(), name) == ignored.end()) ignored.push_back(name);
      }
      if (ignored.size() == GetUpdatesSettings().ignored.size()) return {};
    }
  }
  if (!SaveIgnoredUpdates(ignored)) return "config\\Updates.ini could not be written.";
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    if (!w->open || w->busy) return {};
    BeginCheckLocked(*w);
  }
  Changed();
  StartCheckWorker(w);
  return {};
}

std::string Close(Window& w) {
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.phase == Phase::kUpdating) return "Updates are being downloaded.";
    w.open = false;
  }
  Changed();
  return {};
}

std::string Choose(Window& w, const std::string& key, const std::string& value) {
  if (key != "downloads") return "unknown field " + key;
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.phase != Phase::kListed) return "The list of downloads is not ready.";
  std::vector<bool> chosen;
  if (!ParsePositions(value, w.list.lines.size(), chosen)) return "no such entry";
  w.chosen = chosen;
  return {};
}

// Opens the window with a fresh check; false when a worker still runs (the window then
// shows what that worker is doing).
bool Open(Window& w) {
  std::lock_guard<std::mutex> lock(w.mutex);
  w.open = true;
  if (w.busy) return false;
  BeginCheckLocked(w);
  return true;
}

}  // namespace

int OpenUpdatesWindow() {
  const std::shared_ptr<Window> w = TheWindow();
  const bool fresh = Open(*w);
  Changed();
  if (!fresh) return -1;
  RunCheck(w);
  std::lock_guard<std::mutex> lock(w->mutex);
  return w->list.recommended;
}

Service& UpdatesWindowService() { return Worker(); }

void CloseUpdatesWindow() { Close(*TheWindow()); }

bool UpdatesWindowOpen() {
  const std::shared_ptr<Window> w = TheWindow();
  std::lock_guard<std::mutex> lock(w->mutex);
  return w->open;
}

std::vector<PanelField> UpdatesWindowFields() {
  const std::shared_ptr<Window> w = TheWindow();
  std::lock_guard<std::mutex> lock(w->mutex);
  if (!w->open) {
    return {MakePanelField("closed", "Closed", kGroup, FieldKind::kNotice,
                           "This window is closed. Open it again with Configure > Check For Updates.")};
  }
  const bool listed = w->phase == Phase::kListed && !w->busy;
  std::vector<PanelField> fields;
  fields.push_back(MakePanelField("message", "Downloads", kGroup, FieldKind::kNotice, w->message));
  PanelField list = MakePanelField("downloads", "Available downloads", kGroup, FieldKind::kMulti,
                                   PositionsText(w->chosen), "The chosen entries are downloaded by Update");
  list.choices = w->list.lines;
  list.enabled = listed;
  fields.push_back(std::move(list));
  PanelField status = MakePanelField("status", "Status", kGroup, FieldKind::kText, w->list.status);
  status.enabled = false;
  fields.push_back(std::move(status));
  PanelField update = MakePanelField("update", "Update", kGroup, FieldKind::kButton, {},
                                     "Downloads the chosen entries");
  update.enabled = listed;
  fields.push_back(std::move(update));
  PanelField ignore = MakePanelField("ignore", w->ignore_clears ? "Clear Ignored" : "Ignore Selected", kGroup,
                                     FieldKind::kButton, {},
                                     w->ignore_clears ? "Recommends every newer entry again"
                                                      : "Stops recommending the chosen entries");
  ignore.enabled = listed;
  fields.push_back(std::move(ignore));
  PanelField close = MakePanelField("close", "Close", kGroup, FieldKind::kButton);
  close.enabled = w->phase != Phase::kUpdating;
  fields.push_back(std::move(close));
  return fields;
}

std::string RunUpdatesWindowCommand(const std::string& command, const std::map<std::string, std::string>& args) {
  auto arg = [&](const char* name) {
    auto it = args.find(name);
    return it == args.end() ? std::string() : it->second;
  };
  const std::shared_ptr<Window> w = TheWindow();
  if (!UpdatesWindowOpen()) return "The window is closed.";
  std::string result;
  if (command == "set") {
    result = Choose(*w, arg("key"), arg("value"));
  } else if (command == "run") {
    const std::string button = arg("button");
    if (button == "update") return StartUpdates(w);
    if (button == "ignore") return ChangeIgnored(w);
    if (button == "close") return Close(*w);
    return "unknown button " + button;
  } else {
    return "unknown command " + command;
  }
  Changed();
  return result;
}

void CheckForUpdatesCommand() {
  if (!InternetConnected()) {
    GetConsole().Notify(kNoConnectionTitle, kNoConnectionText);
    return;
  }
  const std::shared_ptr<Window> w = TheWindow();
  const bool fresh = Open(*w);
  Changed();
  if (fresh) StartCheckWorker(w);
}
