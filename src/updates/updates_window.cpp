#include "updates/updates_window.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/internet.h"
#include "foundation/log.h"
#include "foundation/parts.h"
#include "foundation/shutdown.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "updates/installer.h"
#include "updates/update_catalogue.h"
#include "updates/updates_settings.h"

namespace {

constexpr const char* kChecking = "Checking available downloads...\n";
constexpr const char* kAvailable = "* Downloads are available\r\nSelected entries will be updated.";
constexpr const char* kGroup = "Product Updates";

enum class Phase { kChecking, kListed, kUpdating, kDone };

// The window's state. Its workers hold it too, so a check or a download that ends after
// the window closed (or after the process began to end) writes into memory that is still
// there.
struct Window {
  std::mutex mutex;
  bool open = false;
  bool busy = false;  // a worker (check or downloads) is running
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

void RunCheck(const std::shared_ptr<Window>& w) { FinishCheck(*w, CheckForUpdates()); }

void StartCheckWorker(std::shared_ptr<Window> w) {
  std::thread([w = std::move(w)] { RunCheck(w); }).detach();
}

void SetMessage(Window& w, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.message = text;
  }
  Changed();
}

// The Update button's worker: downloads the chosen rows, then either hands over to the
// installer (which restarts the server) or reloads the boot files and closes the window.
void RunUpdates(const std::shared_ptr<Window>& w, const UpdatesList& list, const std::vector<size_t>& rows) {
  const UpdatesOutcome outcome =
      ApplyUpdates(list, rows, [&](const std::string& progress) { SetMessage(*w, progress); });
  SetMessage(*w, "Updates Complete");
  if (outcome.run_installer) {
    SetMessage(*w, "Installing updates via Setup");
    if (RunInstaller()) {
      Sleep(1000);
      ShutdownServer(false);
      return;
    }
    // Ending without an installer to start the server again would leave the bench without one.
    SetMessage(*w, "Setup could not be started (see HBserver.log). The server keeps running.");
    std::lock_guard<std::mutex> lock(w->mutex);
    w->busy = false;
    w->phase = Phase::kDone;
    return;
  }
  GetParts().reload_tftp_cache();
  Sleep(2000);
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    w->busy = false;
    w->phase = Phase::kDone;
    w->open = false;
  }
  Changed();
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
  std::thread([w, list = std::move(list), rows = std::move(rows)] { RunUpdates(w, list, rows); }).detach();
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
  if (fresh) RunCheck(w);
  std::lock_guard<std::mutex> lock(w->mutex);
  return w->list.recommended;
}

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
    GetConsole().Notify("No Internet Connection",
                        "You must be connected to the internet in order to check for updates.  Please make "
                        "connect your computer to the internet and restart the application");
    return;
  }
  const std::shared_ptr<Window> w = TheWindow();
  const bool fresh = Open(*w);
  Changed();
  if (fresh) StartCheckWorker(w);
}
