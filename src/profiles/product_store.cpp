/*
 * Keeps the client profile in force as an immutable snapshot behind a shared pointer and moves it
 * between memory and the active profile file. Every load, save and edit copies the snapshot and
 * changes the copy while holding `io`, then publishes it by swapping the pointer under `publish`,
 * so readers wait only for that swap. Saves are merged through the `loaded`, `saving` and
 * `pending` flags under `marks`. None is accepted before the first load has published, and a
 * request made while one thread writes makes that thread write once more.
 */
#include "profiles/product_store.h"

#include <condition_variable>
#include <mutex>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/path_template.h"
#include "foundation/server_settings.h"
#include "foundation/text_helpers.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/profile_format.h"
#include "profiles/profile_hooks.h"

namespace {

// Server copy of the profile, refreshed after each save unless the active profile resolves to this
// same file.
constexpr const char* kServerCopy = "config\\mervox.ini";

struct Store {
  // Held only to copy or swap the pointer: readers never wait for a load or save.
  std::mutex publish;
  std::shared_ptr<const ProductSettings> current = std::make_shared<const ProductSettings>();
  std::mutex io;  // loads, saves and edits of the record and the active file

  // Guards the three flags below and pairs with `idle`, which is signalled when the saving thread
  // leaves its loop.
  std::mutex marks;
  std::condition_variable idle;
  bool loaded = false;  // a load has finished since start-up
  // saving: one thread is inside SaveProductINI's write loop; pending: a save was asked for since
  // that loop last took a request.
  bool saving = false;
  bool pending = false;
};

// A function-local static, built on first use.
Store& TheStore() {
  static Store store;
  return store;
}

// The copy is made before the lock is taken. After the swap `next` holds the old snapshot; the
// lock is released before `next` is destroyed, so freeing the old record never happens under
// `publish`.
void Publish(const ProductSettings& settings) {
  auto next = std::make_shared<const ProductSettings>(settings);
  std::lock_guard<std::mutex> lock(TheStore().publish);
  TheStore().current.swap(next);
}

void MarkLoaded() {
  std::lock_guard<std::mutex> lock(TheStore().marks);
  TheStore().loaded = true;
}

// Only logs when config/misc.ini under the server folder is missing or empty; the load goes on
// either way.
void CheckSentinel() {
  std::string path = FormatText("%s/config/%s.ini", State().server_folder.c_str(), "misc");
  std::string bytes;
  if (!fs::ReadFile(path, bytes) || bytes.empty()) WriteLogF(0, "Bad ini 1: %s\n", path.c_str());
}

std::string WithBackslashes(std::string path) {
  ToBackslashes(path);
  return path;
}

// ARCHIVE_FOLDER comes from a file on the clients' share, so its folder is only made
// inside the server folder. Its date placeholders take the date of this load.
void CreateArchiveFolder(const std::string& archive_folder) {
  WriteLog("-- INI: setupcurstrings\n", 0);
  SetTemplateDate(0, 0);
  std::string folder = ExpandTemplate(archive_folder);
  auto resolved = fs::ResolveUnder(State().server_folder, folder);
  if (!resolved) {
    WriteLogF(0, "ARCHIVE_FOLDER %s is outside the server folder; not created\n", folder.c_str());
    return;
  }
  fs::CreateDirectories(*resolved);
}

void CreateWorkFolders(const ProductSettings& s) {
  CreateArchiveFolder(s.archive_folder);
  if (!State().override_folder.empty()) fs::CreateDirectories(State().override_folder + "Instructions");
  fs::CreateDirectories("Privileges");
  fs::CreateDirectories("Database");
  fs::CreateDirectories("Reports");
}

// The profile's database switch stands in for the server's when the server has none.
void AdoptDatabaseSwitch(const ProductSettings& s) {
  // A server DatabaseEnabled of -1 takes the profile's switch and database file. `server` is
  // copied inside the update, so the log shows the values after it: a server -1 and a profile
  // switch of 1 log "1/1".
  ServerSettings server;
  UpdateServerSettings([&](ServerSettings& st) {
    if (st.database_enabled == -1) {
      st.database_enabled = s.use_database;
      st.database_default = s.database_config_file;
    }
    server = st;
  });
  WriteLogF(0, "DatabaseEnabled = %d/%d, DefaultDatabase = %s/%s\n", server.database_enabled, s.use_database,
            server.database_default.c_str(), s.database_config_file.c_str());
  WriteLogF(0, "UserfieldsTemplate = %s\n\n", s.user_fields_template.c_str());
}

// Steps of a load once the lock is held; `s` starts as the record in force.
int LoadLocked(int type, ProductSettings& s) {
  // Device mode and bandwidth logic start at 0 before every load, so a profile without those keys
  // does not keep the previous profile's values.
  s.mervox_device_mode = 0;
  if (type == 0) CheckSentinel();
  s.prevalidate_bandwidth_logic = 0;
  std::string path = WithBackslashes(ActiveProfilePath());
  WriteLogF(0, "%s\n", path.c_str());

  std::optional<std::string> text = LoadSettingsText(path);
  if (!text) {
    Publish(s);
    MarkLoaded();
    return 1;
  }
  ProfileReadOptions options;
  // The [PRINTER] section is skipped while the server names a label printer of its own.
  options.read_printer = GetServerSettings().label_printer.empty();
  options.rebuild_sequences = s.purge.steps[0].method == 0;
  ParseProductINI(*text, s, options);
  // Recomputed from the method names just read; with the default hook both are false.
  s.primary_secure = GetProfileHooks().is_secure_method(s.primary_erasure_method);
  s.fallback_secure = GetProfileHooks().is_secure_method(s.fallback_erasure_method);

  WriteLogF(0,
            "--------------------------------------\nCOMMENT1 = %s\nCOMMENT2 = %s\nPROFILE = %s\nINI_VERSION = %d\n"
            "--------------------------------------\n",
            s.comment1.c_str(), s.comment2.c_str(), s.profile.c_str(), s.ini_version);
  WriteLogF(0, "LoadINI: SelectOnStartup = %d, EraseOnStartup = %d\n", s.select_on_startup, s.erase_on_startup);
  CreateWorkFolders(s);
  AdoptDatabaseSwitch(s);
  // Publish comes before MarkLoaded, so the first save the mark allows writes the loaded record
  // and not the start-up defaults.
  Publish(s);
  MarkLoaded();
  WriteLog("Fully done with ini\n", 0);
  return 0;
}

bool CopyBytes(const std::string& from, const std::string& to) {
  std::string bytes;
  return fs::ReadFile(from, bytes) && fs::SaveFile(to, bytes);
}

// Holds `io` for the whole write, so no load or edit can publish between the copy taken here and
// the Publish below.
void WriteOnce() {
  std::lock_guard<std::mutex> lock(TheStore().io);
  ProductSettings s = *GetProductSettings();
  GetProfileHooks().fill_current_templates(s);
  // In device mode 3 the file always gets interface mode 0.
  if (s.mervox_device_mode == 3) s.physical_interface_active = 0;

  fs::CreateDirectories("config");
  std::string path = WithBackslashes(ActiveProfilePath());
  bool existed = fs::Exists(path);
  // An existing file is copied to ".backup" before it is overwritten; a new file gets the log
  // defaults below instead.
  if (existed) CopyBytes(path, path + ".backup");
  if (!existed) {
    s.sn_logname = 1;
    s.sense_data = 1;
    s.error_description = 1;
    s.cdb = 1;
    s.clear_log_on_start = 0;
  }
  if (!fs::SaveText(path, FormatProductINI(s))) {
    // The panel keeps showing the new values; say plainly that no client will get them.
    WriteLogF(1, "cannot write profile %s\n", path.c_str());
    GetConsole().SetStatus("cannot write profile " + path);
  }
  // Published even when the write failed, so the record in force holds the templates and defaults
  // put into `s` here.
  Publish(s);
  // Paths are compared after resolving, so an active profile that already is the server copy is
  // not copied onto itself.
  if (fs::Resolve(path) != fs::Resolve(kServerCopy)) CopyBytes(path, kServerCopy);
}

}  // namespace

std::shared_ptr<const ProductSettings> GetProductSettings() {
  std::lock_guard<std::mutex> lock(TheStore().publish);
  return TheStore().current;
}

// `change` runs while `io` is held; std::mutex is not recursive, so `change` must not load, save
// or edit the profile itself.
void UpdateProductSettings(const std::function<void(ProductSettings&)>& change) {
  std::lock_guard<std::mutex> lock(TheStore().io);
  ProductSettings s = *GetProductSettings();
  change(s);
  Publish(s);
}

std::string ActiveProfilePath() { return GetServerSettings().pxe_default; }

void SetActiveProfilePath(const std::string& path) {
  UpdateServerSettings([&](ServerSettings& st) { st.pxe_default = path; });
}

// RunProfileLoadedSteps runs after the block has released `io`, so the steps may edit and save the
// profile.
int LoadProductINI(int type) {
  WriteLog("LoadProductINI()\n", 0);
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(TheStore().io);
    ProductSettings s = *GetProductSettings();
    result = LoadLocked(type, s);
  }
  RunProfileLoadedSteps();
  return result;
}

int ReloadChosenProfile() {
  WriteLog("LoadProductINI()\n", 0);
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(TheStore().io);
    ProductSettings s = *GetProductSettings();
    s.purge.steps[0] = EraseStep();
    ResetProductDefaults(s);
    result = LoadLocked(0, s);
  }
  RunProfileLoadedSteps();
  return result;
}

// Example: thread A is writing; B and C ask to save, each sets `pending` and returns true. A then
// takes `pending` once and writes again, and that one write covers both edits.
bool SaveProductINI() {
  Store& store = TheStore();
  {
    std::lock_guard<std::mutex> lock(store.marks);
    // Before the first load a save is refused and no request is remembered.
    if (!store.loaded) return false;
    store.pending = true;
    if (store.saving) return true;
    store.saving = true;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(store.marks);
      if (!store.pending) {
        store.saving = false;
        // Threads blocked in WaitForProductSaves wake only here, once no request is left.
        store.idle.notify_all();
        return true;
      }
      store.pending = false;
    }
    WriteOnce();
  }
}

void WaitForProductSaves() {
  Store& store = TheStore();
  std::unique_lock<std::mutex> lock(store.marks);
  store.idle.wait(lock, [&] { return !store.saving && !store.pending; });
}

void WithProfileFileLocked(const std::function<void()>& work) {
  WaitForProductSaves();
  std::lock_guard<std::mutex> lock(TheStore().io);
  work();
}

// Waits for running saves, then holds `io` and `marks` together, so no load, save or edit can run
// while the default record is published and `loaded` is cleared.
void ResetProductStore() {
  Store& store = TheStore();
  WaitForProductSaves();
  std::lock_guard<std::mutex> io(store.io);
  std::lock_guard<std::mutex> lock(store.marks);
  Publish(ProductSettings());
  store.loaded = false;
}
