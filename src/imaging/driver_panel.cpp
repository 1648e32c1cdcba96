/*
 * Runs the console's driver page. The page's state (chosen folder, search text, chosen choices,
 * list lines and status) lives in one process-wide PanelState under its mutex; DriverPanelFields
 * builds the page from it and from the server settings, and RunDriverPanelCommand applies the
 * page's "set" and "run" commands to it. Import or reindex and the catalogue search run in
 * PanelJobs slots, and their progress texts are throttled to one redraw per 250 ms, with a painter
 * job drawing any text held back. Client lookups and search keys arrive through ShowDriverLookup
 * and ShowDriverSearchKey, and while SetDriverDatabaseLoading marks start-up's load, import and
 * reindex are refused. Changes end in Changed, which asks the console to redraw the page.
 */
#include "imaging/driver_panel.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "foundation/hosts.h"
#include "foundation/internet.h"
#include "foundation/server_settings.h"
#include "imaging/driver_catalog_fetch.h"
#include "imaging/driver_import.h"
#include "imaging/driver_index.h"
#include "imaging/driver_index_file.h"
#include "imaging/driver_search.h"
#include "imaging/forced_drivers.h"
#include "imaging/panel_job.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service.h"

namespace {

// Group names that gather the page's fields; each field is given one of them.
constexpr const char* kFolderGroup = "Driver Repository";
constexpr const char* kFolderList = "Source Driver Folders to be added";
constexpr const char* kSummaryGroup = "Driver Repository Summary";
constexpr const char* kInjectGroup = "Driver Injection";
constexpr const char* kLookupGroup = "Device Lookup (inf file or Device ID)";

// Refusals returned to the page or put on the status line; kBusy is also shown when ImportDrivers
// or ReindexDrivers report a run already going.
constexpr const char* kBusy = "An import or reindex is already running";
constexpr const char* kCatalogBusy = "An Update Catalog search is already running";
constexpr const char* kLoading = "The driver database is still loading";
constexpr const char* kNoCatalog = "The Update Catalog needs an Internet connection and its host in config/hosts.ini";
constexpr const char* kNoDeviceLine =
    "Choose a device line of a client's lookup (a hardware ID and its driver) to search the Update Catalog for";
constexpr const char* kNoDriverSelected = "No Driver selected.  Do a driver query then select the driver to add.";
constexpr const char* kReindexQuestion =
    "This will re-index the driver database to fix pathing\nand add new features/flags that may not have been\r\n"
    "recorded in a previous version (Win10)";
constexpr const char* kReindexTitle = "NReindex now?";
constexpr const char* kFolderPrompt = "Please select a folder that contains drivers you want indexed.";

// The date column of a search-result line ("%-13s " before the INF path).
constexpr size_t kDateColumn = 14;
// [FOLDERS] names its entries with two digits.
constexpr size_t kMostFolders = 100;
// Progress of an import names every folder and INF it passes: the page is told at most this often.
constexpr int64_t kProgressIntervalMs = 250;

// The page's state; its fields are read and written under `mutex`.
struct PanelState {
  std::mutex mutex;
  // Row of settings.folders, -1 for none; checked against the list's current size before use, and
  // reset whenever the list is changed by this page.
  int chosen_folder = -1;
  bool extract_cab = false;
  std::string search_text;
  // Rows of ArchitectureChoices and OsChoices; SetField stores only rows ParsePanelRow accepts and
  // not below 0, so Search can index the lists directly.
  int architecture = 0;
  int os = 0;
  // Either a client's lookup (from ShowDriverLookup) or search results (from Search);
  // `lines_are_results` tells which, and `chosen_line` is a row of these lines or -1.
  std::vector<std::string> lines;
  bool lines_are_results = false;  // search results (date, INF path), not a client's lookup
  int chosen_line = -1;
  std::string status;
  // When the page was last told to redraw; Changed, ShowProgress and the painter all use it to
  // space redraws.
  int64_t last_signal_ms = 0;
  bool draw_pending = false;          // a progress text kept but not drawn yet
  std::condition_variable draw_wake;  // with `mutex`: wakes the painter
  bool loading = false;               // start-up's load of the index runs

};

// Never destroyed: a job still running at exit keeps reading it.
PanelState& Panel() {
  static PanelState* state = new PanelState;
  return *state;
}

// Redraws at once and restarts the throttle's interval; a held-back progress text needs no painter
// draw, since this redraw already shows the current status.
void Changed() {
  {
    PanelState& s = Panel();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.last_signal_ms = SteadyNowMs();
    s.draw_pending = false;
  }
  // Outside the lock, since DriverPanelFields takes the same mutex.
  GetConsole().PanelChanged(kDriverPanelName);
}

// Sets a final text and redraws without throttling, e.g. kBusy or the catalogue search's result.
void ShowStatus(const std::string& text) {
  {
    PanelState& s = Panel();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.status = text;
  }
  Changed();
}

// A progress text: kept at once, drawn at most every kProgressIntervalMs. One held back is
// drawn by the painter once the interval has passed, so the last text never stays unseen.
void ShowProgress(const std::string& text) {
  PanelState& s = Panel();
  bool signal = false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.status = text;
    const int64_t now = SteadyNowMs();
    // Example: last redraw at 1000 ms, a text at 1100 ms is held back (100 < 250) and marked
    // pending; a text at 1260 ms (260 >= 250) is drawn at once and clears the pending mark.
    if (now - s.last_signal_ms >= kProgressIntervalMs) {
      s.last_signal_ms = now;
      s.draw_pending = false;
      signal = true;
    } else {
      s.draw_pending = true;
    }
  }
  if (signal) {
    GetConsole().PanelChanged(kDriverPanelName);
  } else {
    // Nothing is drawn now; the painter is woken and waits until last_signal_ms +
    // kProgressIntervalMs.
    s.draw_wake.notify_all();
  }
}

// The painter's loop: waits for a held-back text and draws it when its interval is up.
void PaintHeldBackProgress(const std::atomic<bool>& stop) {
  // Runs in the kPainter slot; the mutex is held except while waiting and while the console
  // redraws.
  PanelState& s = Panel();
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    // The predicate guards against spurious wake-ups; only a stop or a held-back text ends the
    // wait.
    s.draw_wake.wait(lock, [&] { return stop.load() || s.draw_pending; });
    if (stop.load()) return;
    // Example: last redraw at 1000 ms gives due 1250; woken at 1100 ms, the painter waits 150 ms
    // and then loops, because meanwhile a redraw may have moved last_signal_ms or cleared
    // draw_pending.
    const int64_t due = s.last_signal_ms + kProgressIntervalMs;
    const int64_t now = SteadyNowMs();
    if (now < due) {
      // Returns at the timeout or on stop; `continue` re-checks both at the top, where the first
      // wait returns at once if the text is still pending.
      s.draw_wake.wait_for(lock, std::chrono::milliseconds(due - now), [&] { return stop.load(); });
      continue;
    }
    s.draw_pending = false;
    s.last_signal_ms = now;
    // Redrawn without the lock, as in Changed.
    lock.unlock();
    GetConsole().PanelChanged(kDriverPanelName);
    lock.lock();
  }
}

// The catalogue buttons are enabled by this, and SearchWeb and CatalogLine test it again when
// pressed.
bool CatalogOffered() { return InternetConnected() && !GetHosts().update_catalog.empty(); }

// Status change with no redraw: used where a redraw follows anyway, as at the end of
// RunDriverPanelCommand.
void SetStatus(const std::string& text) {
  PanelState& s = Panel();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.status = text;
}

// The panel's job slots: import or reindex, the catalogue search, and the painter that draws
// the progress texts the throttle held back.
enum JobSlot : size_t { kRepositoryJob, kCatalogJob, kPainter, kJobSlots };

// Stopped and joined at shutdown: an import ends between packages and saves what it has
// before the process ends.
PanelJobs& Jobs() {
  // The function given here wakes the painter so that its waits, whose predicates test `stop`,
  // return.
  static PanelJobs jobs(kJobSlots, [] {
    // Taken so that the painter is either before its wait (and sees the flag) or in it.
    PanelState& s = Panel();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.draw_wake.notify_all();
  });
  return jobs;
}

// Starts `body` in `slot` unless the job there still runs or the server is shutting down;
// `starting` goes on the status line before the job can overwrite it. "" when started,
// else why not (the status line left as it was).
std::string StartJob(JobSlot slot, std::function<void(const std::atomic<bool>&)> body, const std::string& busy,
                     const std::string& starting = {}) {
  PanelState& s = Panel();
  // Every start asks for the painter in its slot, so the progress texts a job holds back have a
  // thread to draw them.
  Jobs().KeepRunning(kPainter, PaintHeldBackProgress);
  std::string before;
  // The first callback keeps the current status in `before` and writes `starting`; the second puts
  // `before` back, leaving the status line as it was when the job is refused.
  return Jobs().StartJob(
      slot, std::move(body), busy,
      [&] {
        std::lock_guard<std::mutex> state_lock(s.mutex);
        before = s.status;
        if (!starting.empty()) s.status = starting;
      },
      [&] { SetStatus(before); });
}

// The folders an import or reindex has dealt with leave the list; folders added meanwhile stay.
void DropFolders(const std::vector<std::string>& done) {
  // Folders are removed by equal text, so every copy of a finished folder goes and order is kept.
  // Example: list A, B, C, D with done A, C (D added during the run) leaves B, D.
  UpdateServerSettings([&done](ServerSettings& settings) {
    std::vector<std::string> left;
    for (const std::string& folder : settings.folders) {
      bool taken = false;
      for (const std::string& d : done) taken = taken || d == folder;
      if (!taken) left.push_back(folder);
    }
    settings.folders = std::move(left);
  });
  SaveHBServerINI();
  PanelState& s = Panel();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Rows have shifted, so an old choice could name another folder.
  s.chosen_folder = -1;
}

// What went wrong in an import or reindex, one line each; "" when nothing did.
std::string RunProblems(const DriverRunSummary& summary) {
  std::string text;
  // With no override folder this text stands alone; the other problems are not reported.
  if (summary.no_override_folder) {
    return "There is no override folder (MERVO_override beside the server folder, with its OVERRIDE_TARGET file): "
           "the driver repository was not changed\r\n";
  }
  if (summary.unreadable_folder) text += "A source folder could not be read (see the log)\r\n";
  if (summary.cab_failures > 0) text += std::to_string(summary.cab_failures) + " CAB files could not be expanded\r\n";
  if (summary.copy_failures > 0) text += std::to_string(summary.copy_failures) + " files could not be copied\r\n";
  // Published and saved adds nothing; published but not saved asks for a reindex; not published
  // says nothing changed.
  if (summary.published && !summary.saved) {
    text += "The drivers are in use, but the index " + std::string(kDriverIndexPath) +
            " could not be saved (see the log). Fix the cause, then press Reindex Repository: it rebuilds the "
            "index from the driver folders on disk.\r\n";
  } else if (!summary.published) {
    text += "The driver repository was not changed (see the status line and the log)\r\n";
  }
  return text;
}

// Ends a run. Once its index is in force its folders leave the list, saved or not: their
// packages are in the repository, and an import of them again would copy each once more.
void FinishRun(const DriverRunSummary& summary, const std::vector<std::string>& folders) {
  // Folders stay listed when the run published nothing, so they can be imported again.
  if (summary.published) DropFolders(folders);
  Changed();
  const std::string problems = RunProblems(summary);
  // A notice appears only when something went wrong; the redraw happens either way.
  if (!problems.empty()) GetConsole().Notify(kDriverPanelName, problems);
}

void ImportJob(const std::vector<std::string>& folders, bool extract_cab) {
  DriverRunSummary summary;
  // A negative result means the run did not go ahead: kBusy goes on the status line and the
  // summary is not used.
  if (ImportDrivers(folders, extract_cab, ShowProgress, &summary) < 0) {
    ShowStatus(kBusy);
    return;
  }
  FinishRun(summary, folders);
}

void ReindexJob(const std::atomic<bool>& stop) {
  // Any answer but OK, including the kCancel default, ends the job without a run.
  if (GetConsole().Ask(kReindexTitle, kReindexQuestion, Buttons::kOkCancel, Answer::kCancel) != Answer::kOk) return;
  // Checked after the question, which may stay open long: a shutdown meanwhile starts no reindex.
  if (stop.load()) return;
  DriverRunSummary summary;
  if (ReindexDrivers(ShowProgress, &summary) < 0) {
    ShowStatus(kBusy);
    return;
  }
  FinishRun(summary, GetServerSettings().folders);
}

// Only "0" and "1" are accepted; on any other text `on` is left untouched and false returned.
bool ParseCheck(const std::string& value, int& on) {
  if (value != "0" && value != "1") return false;
  on = value == "1";
  return true;
}

std::string SetField(const std::string& key, const std::string& value) {
  PanelState& s = Panel();
  int n = 0;
  // The two injection checks go straight into the server settings and are saved; the other fields
  // stay in memory only.
  if (key == "DRIVERS_RUNTIME" || key == "DRIVERS_IMAGE") {
    if (!ParseCheck(value, n)) return "0 or 1";
    const bool runtime = key == "DRIVERS_RUNTIME";
    UpdateServerSettings([runtime, n](ServerSettings& settings) {
      (runtime ? settings.drivers_runtime : settings.drivers_image) = n;
    });
    SaveHBServerINI();
    return {};
  }
  if (key == "FOLDERS") {
    const size_t count = GetServerSettings().folders.size();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The row is checked against the folder count read before the page lock is taken.
    return ParsePanelRow(value, count, s.chosen_folder) ? "" : "no such folder";
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  if (key == "EXTRACT_CAB") {
    if (!ParseCheck(value, n)) return "0 or 1";
    s.extract_cab = n != 0;
  } else if (key == "SEARCH_TEXT") {
    s.search_text = value;
  } else if (key == "ARCHITECTURE" || key == "OS") {
    const std::vector<std::string>& choices = key == "OS" ? OsChoices() : ArchitectureChoices();
    // A row below 0 is refused, since Search and Choice index the lists with it.
    if (!ParsePanelRow(value, choices.size(), n) || n < 0) return "no such choice";
    (key == "OS" ? s.os : s.architecture) = n;
  } else if (key == "DEVICES") {
    // A refused row leaves the chosen line as ParsePanelRow leaves it and returns the error.
    if (!ParsePanelRow(value, s.lines.size(), s.chosen_line)) return "no such line";
  } else {
    return "unknown field " + key;
  }
  return {};
}

std::string AddFolder(const std::string& folder) {
  // A name of two characters or fewer is ignored without an error.
  if (folder.size() <= 2) return {};
  for (char c : folder) {
    // The settings file keeps the folder in double quotes, on one line.
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) return "A folder name cannot hold a double quote or a line break";
  }
  bool full = false;
  UpdateServerSettings([&](ServerSettings& settings) {
    // Tested inside the update, so a full list is never grown: with 100 entries the folder is
    // refused and nothing is saved.
    full = settings.folders.size() >= kMostFolders;
    if (!full) settings.folders.push_back(folder);
  });
  if (full) return "The folder list holds 100 folders at most";
  SaveHBServerINI();
  return {};
}

// The choice is taken and cleared in one step; its row is checked again inside the update because
// the list may have changed since it was chosen.
std::string DeleteFolder() {
  PanelState& s = Panel();
  int chosen;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    chosen = s.chosen_folder;
    s.chosen_folder = -1;
  }
  if (chosen < 0) return "Choose a folder of the list first";
  UpdateServerSettings([chosen](ServerSettings& settings) {
    if (static_cast<size_t>(chosen) < settings.folders.size()) settings.folders.erase(settings.folders.begin() + chosen);
  });
  SaveHBServerINI();
  return {};
}

// Runs on the caller's thread: the inputs are copied under the lock and the search runs without
// it.
void Search() {
  PanelState& s = Panel();
  std::string text, architecture, os;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    text = s.search_text;
    architecture = ArchitectureChoices()[s.architecture];
    os = OsChoices()[s.os];
    // The old lines and choice go first, so a redraw during the search shows no stale rows.
    s.lines.clear();
    s.chosen_line = -1;
  }
  DriverSearchOutcome outcome = SearchDrivers(*DriverIndexSnapshot(), text, architecture, os);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines = std::move(outcome.lines);
    s.lines_are_results = true;
    // An outcome with no status leaves the status line as it was.
    if (!outcome.status.empty()) s.status = outcome.status;
  }
  if (!outcome.error_title.empty()) GetConsole().Notify(outcome.error_title, outcome.error_text);
}

// The chosen line of the device list, or "" for none.
std::string ChosenLine(bool* is_result = nullptr) {
  PanelState& s = Panel();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (is_result) *is_result = s.lines_are_results;
  if (s.chosen_line < 0 || static_cast<size_t>(s.chosen_line) >= s.lines.size()) return {};
  return s.lines[s.chosen_line];
}

void CopyLarge() {
  bool is_result = false;
  const std::string line = ChosenLine(&is_result);
  // Only a search result holds an INF path after its date column.
  if (line.size() <= kDateColumn || !is_result) {
    GetConsole().Notify(kSelectionError, kNoDriverSelected);
    return;
  }
  // Passes the INF path, from character 14 on; a returned box is the reason it was refused.
  const std::optional<ImagingBox> refusal = AddForcedDriver(line.substr(kDateColumn));
  if (refusal) GetConsole().Notify(refusal->title, refusal->text);
}

// The search text is copied into the job, and its result text goes on the status line by
// ShowStatus when the job ends.
std::string SearchWeb() {
  if (!CatalogOffered()) return kNoCatalog;
  std::string text;
  {
    PanelState& s = Panel();
    std::lock_guard<std::mutex> lock(s.mutex);
    text = s.search_text;
  }
  if (text.empty()) return "Type a hardware ID to search the Update Catalog for";
  return StartJob(
      kCatalogJob, [text](const std::atomic<bool>&) { ShowStatus(SearchDriverCatalog(text)); },
      kCatalogBusy, "Searching the Update Catalog for " + text);
}

// A device line of a client's lookup: "hardware ID - driver", the ID holding a backslash.
bool IsDeviceLine(const std::string& line) {
  // The summary line has "  ->  " and the rule of dashes has no spaces, so neither holds " - ".
  // Example: "PCI\VEN_1 - <driver needed>" passes, since the part before " - " holds a backslash.
  const size_t dash = line.find(" - ");
  return dash != std::string::npos && line.substr(0, dash).find('\\') != std::string::npos;
}

std::string CatalogLine() {
  if (!CatalogOffered()) return kNoCatalog;
  bool is_result = false;
  const std::string line = ChosenLine(&is_result);
  // Search results are refused even if they look like device lines.
  if (is_result || !IsDeviceLine(line)) return kNoDeviceLine;
  const std::string address = CatalogAddressForLine(line);
  if (address.empty()) return "No Update Catalog host is set";
  GetConsole().OpenDocument(address);
  return {};
}

std::string RunButton(const std::string& button, const std::string& argument) {
  if (button == "ADD") return AddFolder(argument);
  if (button == "DELETE_SMALL") return DeleteFolder();
  // Both use kRepositoryJob, so an import and a reindex never run together.
  if (button == "START" || button == "RESCAN") {
    bool extract_cab;
    {
      PanelState& s = Panel();
      std::lock_guard<std::mutex> lock(s.mutex);
      // Until start-up's load has published the index, a run would start from an empty one.
      if (s.loading) {
        s.status = kLoading;
        return kLoading;
      }
      extract_cab = s.extract_cab;
    }
    // RESCAN runs ReindexJob as is; START captures the folder list and CAB choice as they are when
    // pressed.
    std::function<void(const std::atomic<bool>&)> body = ReindexJob;
    if (button == "START") {
      body = [folders = GetServerSettings().folders, extract_cab](const std::atomic<bool>&) {
        ImportJob(folders, extract_cab);
      };
    }
    const std::string refusal = StartJob(kRepositoryJob, std::move(body), kBusy);
    // A refusal is put on the status line and returned as the command's error.
    if (!refusal.empty()) SetStatus(refusal);
    return refusal;
  }
  if (button == "SEARCH") {
    Search();
    return {};
  }
  if (button == "SEARCH_WEB") return SearchWeb();
  if (button == "COPY_LARGE") {
    CopyLarge();
    return {};
  }
  if (button == "CATALOG_LINE") return CatalogLine();
  return "unknown button " + button;
}

// The field's value is the chosen row as decimal text.
PanelField Choice(const std::string& key, const std::string& label, const std::vector<std::string>& choices, int chosen,
                  const std::string& tooltip) {
  PanelField f = MakePanelField(key, label, kLookupGroup, FieldKind::kChoice, std::to_string(chosen), tooltip);
  f.choices = choices;
  return f;
}

// The heading of search results, over their two columns.
std::string ResultsHeading() {
  std::string heading = "Date";
  heading.resize(kDateColumn, ' ');
  return heading + "INF file";
}

}  // namespace

// Settings, statistics and catalogue state are read before the page lock is taken.
std::vector<PanelField> DriverPanelFields() {
  const ServerSettings settings = GetServerSettings();
  const std::string summary = DriverStatisticsText(*DriverIndexSnapshot());
  const bool catalog = CatalogOffered();
  PanelState& s = Panel();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Out-of-range choices are shown as none rather than dropped from the state.
  const bool line_chosen = s.chosen_line >= 0 && static_cast<size_t>(s.chosen_line) < s.lines.size();
  const int chosen_folder =
      s.chosen_folder >= 0 && static_cast<size_t>(s.chosen_folder) < settings.folders.size() ? s.chosen_folder : -1;
  std::vector<PanelField> fields;

  fields.push_back(MakeListTable("FOLDERS", kFolderList, kFolderGroup, "Folder", settings.folders, chosen_folder,
                                 "Contains Root Folders to Index (including subfolders)"));
  PanelField add =
      MakePanelButton("ADD", "Add Folder...", kFolderGroup, "Launches Folder Browser to Add Folder to List");
  add.prompt = kFolderPrompt;
  fields.push_back(add);
  // Buttons that need a choice stay enabled and say what is missing: a change of `enabled`
  // would redraw the page and lose what the operator is typing.
  fields.push_back(MakePanelButton("DELETE_SMALL", "Remove Folder", kFolderGroup, "Removes Selected Folder"));
  fields.push_back(MakePanelField("EXTRACT_CAB", "Extract CAB files", kFolderGroup, FieldKind::kCheck,
                                  s.extract_cab ? "1" : "0",
                                  "Expands the CAB files of the folders before their INF files are read"));
  fields.push_back(MakePanelButton("START", "Start Import", kFolderGroup,
                                   "Adds drivers to the Driver Repository from Source Drive Folders"));
  fields.push_back(MakePanelButton("RESCAN", "Reindex Repository", kFolderGroup,
                                   "Reindexes the WIM driver respository \"in-place\" with no copying."));

  PanelField statistics = MakePanelField("SUMMARY", "Statistics", kSummaryGroup, FieldKind::kNotice, summary,
                                         "Displays the Statistics of your indexed driver repository");
  statistics.fixed = true;
  fields.push_back(statistics);

  fields.push_back(MakePanelField("DRIVERS_RUNTIME", "Inject at Runtime", kInjectGroup, FieldKind::kCheck,
                                  settings.drivers_runtime ? "1" : "0",
                                  "Clients booted over the network get the drivers of their devices while they run"));
  fields.push_back(MakePanelField("DRIVERS_IMAGE", "Inject onto Imaged Drive", kInjectGroup, FieldKind::kCheck,
                                  settings.drivers_image ? "1" : "0",
                                  "Clients get the drivers of their devices injected into the drive they image"));

  fields.push_back(MakePanelField("SEARCH_TEXT", "Search Text", kLookupGroup, FieldKind::kText, s.search_text,
                                  "INF filename or Hardware ID substring to search for"));
  fields.push_back(Choice("ARCHITECTURE", "Architecture", ArchitectureChoices(), s.architecture,
                          "The processor architecture the drivers must serve"));
  fields.push_back(Choice("OS", "Operating System", OsChoices(), s.os, "The Windows version the drivers must serve"));
  fields.push_back(MakePanelButton("SEARCH", "Search", kLookupGroup, "Starts Driver Search in Driver Repository"));
  fields.push_back(MakePanelButton("SEARCH_WEB", "Search Web", kLookupGroup,
                                   "Searches the Microsoft Update Catalog for the hardware ID typed", catalog));
  fields.push_back(MakeListTable("DEVICES", s.lines_are_results ? "Search Results" : "Devices and Drivers",
                                 kLookupGroup,

                                 s.lines_are_results ? ResultsHeading() : "Device - Driver", s.lines,
                                 line_chosen ? s.chosen_line : -1, "List of Devices and Drivers", true));
  // Disabled so the status is shown but cannot be typed into.
  PanelField status = MakePanelField("STATUS", "Status", kLookupGroup, FieldKind::kText, s.status);
  status.enabled = false;
  fields.push_back(status);
  fields.push_back(
      MakePanelButton("COPY_LARGE", "Add Forced Driver", kLookupGroup,
                      "Adds forced drivers to the currently selected System in the Imaging Configuration windows"));
  fields.push_back(MakePanelButton("CATALOG_LINE", "Search Catalog for Device", kLookupGroup,
                                   "Opens the Microsoft Update Catalog's page for the chosen device", catalog));
  return fields;
}

// A missing argument reads as "". Both commands redraw even when they return an error; an unknown
// command returns without a redraw.
std::string RunDriverPanelCommand(const std::string& command, const std::map<std::string, std::string>& args) {
  auto arg = [&args](const char* name) {
    auto it = args.find(name);
    return it == args.end() ? std::string() : it->second;
  };
  std::string error;
  if (command == "set") error = SetField(arg("key"), arg("value"));
  else if (command == "run") error = RunButton(arg("button"), arg("argument"));
  else return "unknown command " + command;
  Changed();
  return error;
}

// Replaces the list with a client's lookup; the old row index would name another line, so the
// choice is cleared.
void ShowDriverLookup(const std::vector<std::string>& lines, const std::string& status) {
  {
    PanelState& s = Panel();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines = lines;
    s.lines_are_results = false;
    s.chosen_line = -1;
    s.status = status;
  }
  Changed();
}

void ShowDriverSearchKey(const std::string& key) {
  {
    PanelState& s = Panel();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.search_text = key;
  }
  Changed();
}

// Both choices go back to their first row.
void FillDriverPanelLists() {
  {
    PanelState& s = Panel();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.architecture = 0;
    s.os = 0;
  }
  Changed();
}

// Ending the load clears only the kLoading text, so a status written meanwhile stays.
void SetDriverDatabaseLoading(bool loading) {
  {
    PanelState& s = Panel();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.loading = loading;
    if (!loading && s.status == kLoading) s.status.clear();
  }
  Changed();
}

Service& DriverPanelJobs() { return Jobs(); }

// Only the import or reindex and the catalogue search count; the painter's slot does not.
bool DriverPanelWorking() {
  return Jobs().Running(kRepositoryJob) || Jobs().Running(kCatalogJob);
}
