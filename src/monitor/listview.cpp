/*
 * Holds the list view's shared state behind one mutex: the settings, the table of expected
 * systems, the last load error and a version. Every change bumps the version and wakes the
 * condition variable, so a page's live stream can wait in WaitForListViewChange with the last
 * version it saw. Clients report through ListViewUpdate, which merges their record and returns the
 * row's queued command, and page actions come through RunListViewCommand. File and CSV work runs
 * on copies outside the lock, and rows are checked again once the lock is retaken.
 */
#include "monitor/listview.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "foundation/file_helpers.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "monitor/listview_csv.h"
#include "monitor/listview_match.h"
#include "monitor/listview_rows.h"
#include "monitor/remote_viewer.h"
#include "monitor/view_presence.h"
#include "netboot/net_text.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

constexpr const char* kNoOverrideTitle = "Cannot Save PXE Configuration File";
constexpr const char* kNoOverrideText =
    "Override Folder Not Detected!  You must have an override folder for PXE configuration and use.\r\n\r\n"
    "Please create and set up the override folder (usually c:\\MERVO_override) before configuring PXE.";
constexpr const char* kCopyErrorTitle = "Cannot Save PXE Configuration File as Default";

// Guards state and pairs with changed.
std::mutex mutex;
std::condition_variable changed;
// Version 0 means "nothing seen yet" to a live stream.
ListViewState state{1, {}, {}, {}};

// Called with the lock held.
void Changed() {
  // The version rises before notify_all, so every woken waiter sees a value different from the one
  // it waited on.
  ++state.version;
  changed.notify_all();
}

using Args = std::map<std::string, std::string>;

// Returns a pointer into the map, or null, so callers can tell an absent argument from an empty
// one.
const std::string* Arg(const Args& args, const char* name) {
  auto it = args.find(name);
  return it == args.end() ? nullptr : &it->second;
}

// An index argument: nothing when absent or empty; false when it is not a number.
bool IndexArg(const Args& args, const char* name, std::optional<int>& index) {
  const std::string* text = Arg(args, name);
  if (text == nullptr || text->empty()) return true;
  // At most six digits, so atoi cannot overflow; -1 and 2a are refused, and 007 gives 7.
  if (text->size() > 6 || text->find_first_not_of("0123456789") != std::string::npos) return false;
  index = std::atoi(text->c_str());
  return true;
}

// Whether system and disk name rows of the list (lock held).
bool RowsExist(const std::optional<int>& system, const std::optional<int>& disk) {
  // No system names the whole list, which is valid only without a disk.
  if (!system) return !disk;
  if (*system >= static_cast<int>(state.table.systems.size())) return false;
  return !disk || *disk < static_cast<int>(state.table.systems[static_cast<size_t>(*system)].disks.size());
}

// A name is safe only when CleanNamePart leaves it unchanged.
bool SafeName(const std::string& name) { return !name.empty() && fs::CleanNamePart(name) == name; }

// The chosen client profile becomes the default one the started clients read.
std::string CopyStartProfile(const std::string& profile) {
  const std::string& override_folder = State().override_folder;
  if (override_folder.empty()) {
    GetConsole().Notify(kNoOverrideTitle, kNoOverrideText);
    return kNoOverrideText;
  }
  std::string bytes;
  // Copies the override folder's PXE profile file to config\mervox.ini. ENOENT stays as the error
  // when the profile name is not safe; a failed read or save reports errno instead.
  int error = ENOENT;
  if (SafeName(profile) &&
      fs::ReadFile(fs::Resolve(FormatText("%sPXE\\%s.pxe", override_folder.c_str(), profile.c_str())), bytes)) {
    MakeDirectories(override_folder + "config");
    error = fs::SaveFile(fs::Resolve(override_folder + "config\\mervox.ini"), bytes) ? 0 : errno;
  } else if (SafeName(profile)) {
    error = errno;
  }
  if (error == 0) return "";
  std::string text = FormatText("CopyFile Error:  %d", error);
  GetConsole().Notify(kCopyErrorTitle, text);
  return text;
}

std::string Queue(bool start, const Args& args) {
  std::optional<int> system, disk;
  if (!IndexArg(args, "system", system) || !IndexArg(args, "disk", disk)) return "The row is not a number.";
  std::string profile;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!RowsExist(system, disk)) return "No such row in the list.";
    // The profile is copied out so the file copy below runs without the lock.
    profile = state.settings.pxe_profile;
  }
  if (start) {
    std::string error = CopyStartProfile(profile);
    if (!error.empty()) return error;
  }
  const char* verb = start ? "Start" : "Stop";
  std::lock_guard<std::mutex> lock(mutex);
  // The list may have been reloaded while the profile was copied.
  if (!RowsExist(system, disk)) return "No such row in the list.";
  std::vector<ExpectedSystem>& systems = state.table.systems;
  if (!system) {
    // With no row given, every system gets the command.
    for (ExpectedSystem& s : systems) s.command = FormatText("%s System", verb);
  } else if (!disk) {
    systems[static_cast<size_t>(*system)].command = FormatText("%s System", verb);
  } else {
    ExpectedSystem& s = systems[static_cast<size_t>(*system)];
    const ListViewDisk& d = s.disks[static_cast<size_t>(*disk)];
    // A disk command names the disk's serial, or DISK_ with its index when it has none, and is cut
    // to the short text capacity.
    std::string name = d.serial.empty() ? FormatText("DISK_%d", d.index) : d.serial;
    s.command = CutText(FormatText("%s %s", verb, name.c_str()), kListViewShortText);
  }
  Changed();
  return "";
}

std::string Audit() {
  ListViewTable table;
  std::vector<ListViewColumn> columns;
  std::string csv;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Copies are taken so the report file is written without holding the lock.
    table = state.table;
    columns = state.settings.columns;
    csv = state.settings.last_csv;
  }
  // The report goes to the Reports folder, named after the cleaned CSV name, or ListView when
  // there is no CSV.
  std::string path = "Reports\\" + (csv.empty() ? std::string("ListView") : fs::CleanNamePart(csv)) + ".txt";
  MakeDirectories("Reports");
  if (!fs::SaveText(fs::Resolve(path), AuditReportText(table, columns))) {
    std::string text = "The audit report " + path + " could not be written.";
    GetConsole().Notify("Audit Report", text);
    return text;
  }
  OpenDocument(path);
  return "";
}

std::string Configure(const Args& args) {
  // Each argument is optional and applied to a copy; nothing in state changes until every check,
  // the CSV load and the settings write have passed.
  ListViewSettings next;
  {
    std::lock_guard<std::mutex> lock(mutex);
    next = state.settings;
  }
  if (const std::string* csv = Arg(args, "csv")) {
    if (csv->size() > kCsvNameCapacity) return "The CSV name is too long.";
    next.last_csv = *csv;
  }
  if (const std::string* profile = Arg(args, "profile")) {
    // An empty profile is accepted and clears the choice.
    if (!profile->empty() && (!SafeName(*profile) || profile->size() > kPxeProfileCapacity)) {
      return "The PXE profile must be a profile name of the PXE folder.";
    }
    next.pxe_profile = *profile;
  }
  if (const std::string* columns = Arg(args, "columns")) {
    std::string error = ParseColumnList(*columns, next.columns);
    if (!error.empty()) return error;
  }
  ListViewTable table;
  if (!next.last_csv.empty()) {
    std::string error = LoadExpectedCsv(State().server_folder, next.last_csv, table);
    if (!error.empty()) return error;
  }
  MakeDirectories("config");
  if (!fs::SaveText(fs::Resolve(kListViewSettingsPath), ListViewSettingsText(next))) {
    return "config/ListView.ini could not be written.";
  }
  std::lock_guard<std::mutex> lock(mutex);
  state.settings = std::move(next);
  state.table = std::move(table);
  state.load_error.clear();
  Changed();
  return "";
}

std::string Remote(const Args& args) {
  std::optional<int> system;
  // A system row is required; an absent or empty index is refused like a non-number.
  if (!IndexArg(args, "system", system) || !system) return "Select a system to control.";
  std::string ip;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!RowsExist(system, std::nullopt)) return "No such row in the list.";
    ip = state.table.systems[static_cast<size_t>(*system)].ip;
  }
  // The row's address must parse before the viewer is started.
  if (!ParseIpv4(ip)) return "The system has not reported an IP address.";
  return StartRemoteViewer({ip});
}

}  // namespace

// Returns a copy taken under the lock.
ListViewState CurrentListView() {
  std::lock_guard<std::mutex> lock(mutex);
  return state;
}

uint64_t WaitForListViewChange(uint64_t seen, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex);
  // Wakes on a version other than seen, or on timeout; the caller compares the returned version,
  // so seen 3 and a return of 3 means nothing changed.
  changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [seen] { return state.version != seen; });
  return state.version;
}

void ListViewPageOpened() {
  // Presence is read before Enter, so the reload happens only when no page was open before.
  bool was_open = ListViewPresence().Open();
  ListViewPresence().Enter();
  if (!was_open) ReloadListView();
}

void ListViewPageClosed() { ListViewPresence().Leave(); }

void ReloadListView() {
  // A missing settings file parses as empty text and gives the default settings; the CSV is loaded
  // before the lock, then state is swapped with the error kept in it.
  std::optional<std::string> text = LoadSettingsText(fs::Resolve(kListViewSettingsPath));
  ListViewSettings settings = ParseListViewSettings(text ? *text : std::string());
  ListViewTable table;
  std::string error;
  if (!settings.last_csv.empty()) error = LoadExpectedCsv(State().server_folder, settings.last_csv, table);
  if (!error.empty()) WriteLog("List view: " + error + "\n", 0);
  std::lock_guard<std::mutex> lock(mutex);
  state.settings = std::move(settings);
  state.table = std::move(table);
  state.load_error = error;
  Changed();
}

std::string ListViewUpdate(const std::string& key, const std::string& record) {
  // With no list page open, client records are ignored.
  if (!ListViewPresence().Open()) return "No Commands";
  // The bad-record log line is written before the lock is taken.
  if (!ListViewRecordHas(record, "SYSTEM")) {
    WriteLog("Bad ini buffer for ListViewAddSystem\n", 0);
    return "No Commands";
  }
  bool disks = ListViewRecordHas(record, "DISKS");
  std::lock_guard<std::mutex> lock(mutex);
  int index = ListViewAddSystem(state.table, record, key);
  if (disks) ListViewAddDrive(state.table, record, index);
  // The client's reply is the command taken from its row.
  std::string command = TakeListViewCommand(state.table.systems[static_cast<size_t>(index)]);
  Changed();
  return command;
}

std::string RunListViewCommand(const std::string& command, const Args& args) {
  // Each page action maps to one handler; an unknown name comes back as an error text.
  if (command == "start") return Queue(true, args);
  if (command == "stop") return Queue(false, args);
  if (command == "audit") return Audit();
  if (command == "configure") return Configure(args);
  if (command == "remote") return Remote(args);
  return "unknown command " + command;
}

std::vector<std::string> ListViewCsvFiles() {
  std::vector<std::string> names;
  for (const std::string& name : fs::ListSorted(fs::Resolve("config"))) {
    // Requires more than four characters, so a file named only .csv is left out.
    if (name.size() > 4 && fs::EqualsIgnoreCase(name.substr(name.size() - 4), ".csv")) names.push_back(name);
  }
  return names;
}

std::vector<std::string> ListViewProfiles() {
  std::vector<std::string> names;
  const std::string& override_folder = State().override_folder;
  // Without an override folder there are no profiles; the names are returned without the .pxe
  // extension.
  if (override_folder.empty()) return names;
  for (const std::string& name : fs::ListSorted(fs::Resolve(override_folder + "PXE"))) {
    if (name.size() > 4 && fs::EqualsIgnoreCase(name.substr(name.size() - 4), ".pxe")) {
      names.push_back(name.substr(0, name.size() - 4));
    }
  }
  return names;
}
