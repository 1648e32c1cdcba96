/*
 * Holds the server's one settings record, shared by the whole process under a mutex, and converts
 * it to and from the text of the two INI files. LoadHBServerINI reads both texts and parses them
 * into the record under the lock, keeping a copy. It then uses that copy to set the process's
 * mode, log level and menu checks without holding the lock. SaveHBServerINI copies the record and
 * writes both texts from it. Parsing leaves fields untouched when their key is missing, so loaded
 * values sit on top of the struct defaults. The [CHROMEBOOK] number keys come from member-pointer
 * tables shared by the parser and the formatter.
 */
#include "foundation/server_settings.h"

#include <algorithm>
#include <mutex>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/menu_ids.h"
#include "foundation/parts.h"
#include "foundation/product_state.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

// Guards settings_in_force; every read and change goes through GetServerSettings or
// UpdateServerSettings, which take it.
std::mutex settings_mutex;
// Default-constructed, so until LoadHBServerINI runs it holds the defaults declared in the struct.
ServerSettings settings_in_force;

// The [CHROMEBOOK] keys, in the order the file lists them, with their fields.
struct ChromebookKey {
  // Key name exactly as written to and read from the file.
  const char* key;
  // Member pointer into ChromebookSettings, applied as cb.*field, so one table serves both reading
  // and writing.
  int ChromebookSettings::*field;
};

// Only the formatter walks this table, to write these three numbers ahead of SERVER_IP and
// PXE_PROFILE; the parser reads AUTOSTART and AUTOREBOOT by name.
const ChromebookKey kChromebookNumbersBeforeStrings[] = {
    {"AUTOSTART", &ChromebookSettings::autostart},
    {"AUTOREBOOT", &ChromebookSettings::autoreboot},
    {"FAIL_ENROLLMENT", &ChromebookSettings::fail_enrollment},
};

// Both ParseChromebook and FormatServerIni walk this table, so a key added here is read and
// written in the same place in the file.
const ChromebookKey kChromebookNumbersAfterStrings[] = {
    {"ENABLE_DEBUG", &ChromebookSettings::enable_debug},
    {"DIAGNOSTICS", &ChromebookSettings::diagnostics},
    {"TEST_CPU", &ChromebookSettings::test_cpu},
    {"TEST_STORAGE", &ChromebookSettings::test_storage},
    {"TEST_MEMORY", &ChromebookSettings::test_memory},
    {"MEMORY_PCNT", &ChromebookSettings::memory_pcnt},
    {"TEST_SENSORS", &ChromebookSettings::test_sensors},
    {"TEST_BLUETOOTH", &ChromebookSettings::test_bluetooth},
    {"TEST_BATTERY", &ChromebookSettings::test_battery},
    {"TEST_COMPONENT", &ChromebookSettings::test_component},
    {"TEST_KEYBOARD", &ChromebookSettings::test_keyboard},
    {"TEST_MIC", &ChromebookSettings::test_mic},
    {"TEST_SPEAKER", &ChromebookSettings::test_speaker},
    {"TEST_WEBCAM", &ChromebookSettings::test_webcam},
    {"TEST_DISPLAY", &ChromebookSettings::test_display},
    {"TEST_COSMETICS", &ChromebookSettings::test_cosmetics},
    {"TEST_SYSINFO", &ChromebookSettings::test_sysinfo},
    {"TEST_USERFIELDS", &ChromebookSettings::test_userfields},
    {"BATTERY_TIME", &ChromebookSettings::battery_time},
    {"BATTERY_PCNT", &ChromebookSettings::battery_pcnt},
    {"BATTERY_PROMPT", &ChromebookSettings::battery_prompt},
    {"CPU_TEST_TIME", &ChromebookSettings::cpu_test_time},
    {"UPDATE_CHROMEOS", &ChromebookSettings::update_chromeos},
    {"AUTO_APPLY_USER_FIELDS", &ChromebookSettings::auto_apply_user_fields},
};

// "KEY" padded so that the "=" of every [CHROMEBOOK] line stands in one column.
std::string ChromebookLine(const std::string& key, const std::string& value) {
  // The longest key, AUTO_APPLY_USER_FIELDS, has 22 characters, so every key gets at least one
  // space. For example, AUTOSTART (9 characters) gets 14 spaces, giving "AUTOSTART              =
  // 0".
  constexpr size_t kColumn = 23;
  std::string line = key;
  if (line.size() < kColumn) line.append(kColumn - line.size(), ' ');
  else line += ' ';
  return line + "= " + value + "\n";
}

// Wraps the value in double quotes after passing it through IniSafeString; every string value in
// both files is written this way.
std::string Quoted(const std::string& value) { return "\"" + IniSafeString(value) + "\""; }

// Fills cb from the [CHROMEBOOK] section. Keys that are missing leave their fields as they were.
void ParseChromebook(const std::string& text, ChromebookSettings& cb) {
  const char* s = "[CHROMEBOOK]";
  GetIniValue(text, s, "AUTOSTART", cb.autostart);
  GetIniValue(text, s, "AUTOREBOOT", cb.autoreboot);
  GetIniValue(text, s, "SERVER_IP", cb.server_ip);
  GetIniValue(text, s, "PXE_PROFILE", cb.pxe_profile);
  for (const ChromebookKey& k : kChromebookNumbersAfterStrings) GetIniValue(text, s, k.key, cb.*k.field);
  // Runs right after the numbers are read, so out-of-range file values never reach the record;
  // MEMORY_PCNT=0 becomes 1 and BATTERY_PCNT=150 becomes 100.
  ClampChromebookPercents(cb);
  // Starts at the current size; if USER_FIELD_COUNT is missing or negative, the vector is left
  // unchanged.
  int count = static_cast<int>(cb.user_field_values.size());
  if (GetIniValue(text, s, "USER_FIELD_COUNT", count) && count >= 0) {
    // A count beyond what the file holds reads the missing values as empty.
    constexpr int kMaxUserFields = 1000;
    // A count such as 5000 reads only USER_FIELD_VALUE_0 to USER_FIELD_VALUE_999.
    if (count > kMaxUserFields) count = kMaxUserFields;
    // Resets every slot to empty first, so a missing USER_FIELD_VALUE_n leaves slot n empty
    // instead of keeping an old value.
    cb.user_field_values.assign(static_cast<size_t>(count), std::string());
    for (int i = 0; i < count; ++i) {
      GetIniValue(text, s, FormatText("USER_FIELD_VALUE_%d", i), cb.user_field_values[static_cast<size_t>(i)]);
    }
  }
}

}  // namespace

// With std::clamp, 0 memory becomes 1, 250 becomes 100, and -5 battery becomes 0.
void ClampChromebookPercents(ChromebookSettings& cb) {
  cb.memory_pcnt = std::clamp(cb.memory_pcnt, 1, 100);
  cb.battery_pcnt = std::clamp(cb.battery_pcnt, 0, 100);
}

bool NewQueueMode(const ServerSettings& settings) {
  return settings.new_queue == 0 || settings.new_queue == 1;
}

void ParseServerSettings(const std::string* main_text, const std::string* local_text,
                         ServerSettings& st) {
  // Only these location, prompt and printer fields are cleared. A missing local file therefore
  // leaves them empty, while label_drive, label_system and label_component keep their previous
  // values.
  st.system_name.clear();
  st.system_location1.clear();
  st.system_location2.clear();
  for (std::string& prompt : st.prompts) prompt.clear();
  st.page_printer.clear();
  st.label_printer.clear();

  // A null main text skips every key of the main file, including the Chromebook section.
  if (main_text != nullptr) {
    const std::string& t = *main_text;
    GetIniValue(t, "[GENERAL]", "LAUNCH_ON_STARTUP", st.launch_on_startup);
    GetIniValue(t, "[GENERAL]", "NEW_QUEUE", st.new_queue);
    int count = 0;
    // The folder list is rebuilt only when COUNT is present and not negative; otherwise the old
    // list stays.
    if (GetIniValue(t, "[FOLDERS]", "COUNT", count) && count >= 0) {
      constexpr int kMaxFolders = 100;  // FOLDER%02d names two digits
      if (count > kMaxFolders) count = kMaxFolders;
      st.folders.clear();
      for (int i = 0; i < count; ++i) {
        std::string folder;
        // A missing FOLDERnn is skipped, so the list can be shorter than COUNT. The next save
        // renumbers the folders from 00.
        if (GetIniValue(t, "[FOLDERS]", FormatText("FOLDER%02d", i), folder)) st.folders.push_back(folder);
      }
    }
    // Forward slashes are turned into backslashes only when DEFAULT was actually read.
    if (GetIniValue(t, "[DATABASE]", "DEFAULT", st.database_default)) {
      for (char& c : st.database_default) {
        if (c == '/') c = '\\';
      }
    }
    GetIniValue(t, "[DATABASE]", "FILE_VERSION", st.database_file_version);
    // The search covers the whole text, not just [DATABASE]. If the name appears nowhere,
    // database_enabled becomes 1 when a default database is set and otherwise keeps its value.
    if (t.find("DATABASE_ENABLED") == std::string::npos) {
      if (!st.database_default.empty()) st.database_enabled = 1;
    } else {
      GetIniValue(t, "[DATABASE]", "DATABASE_ENABLED", st.database_enabled);
    }
    GetIniValue(t, "[BURNIN_CONFIG]", "DEFAULT", st.burnin_default);
    GetIniValue(t, "[SERVER_MODE]", "ACTIVE_SERVER", st.active_server);
    GetIniValue(t, "[PXE_CONFIG]", "DEFAULT", st.pxe_default);
    GetIniValue(t, "[PXE_CONFIG]", "DRIVERS_RUNTIME", st.drivers_runtime);
    GetIniValue(t, "[PXE_CONFIG]", "DRIVERS_IMAGE", st.drivers_image);
    GetIniValue(t, "[PXE_CONFIG]", "HBSERVER_LOGLEVEL", st.log_level);
    ParseChromebook(t, st.chromebook);
  }
  if (local_text != nullptr) {
    const std::string& t = *local_text;
    GetIniValue(t, "[REPORTING]", "PAGE_PRINTER", st.page_printer);
    GetIniValue(t, "[REPORTING]", "LABEL_PRINTER", st.label_printer);
    GetIniValue(t, "[REPORTING]", "LABEL_DRIVE", st.label_drive);
    GetIniValue(t, "[REPORTING]", "LABEL_SYSTEM", st.label_system);
    GetIniValue(t, "[REPORTING]", "LABEL_COMPONENT", st.label_component);
    GetIniValue(t, "[LOCATION]", "SYSTEM_NAME", st.system_name);
    GetIniValue(t, "[LOCATION]", "SYSTEM_LOCATION1", st.system_location1);
    GetIniValue(t, "[LOCATION]", "SYSTEM_LOCATION2", st.system_location2);
    // PROMPT1 to PROMPT4 fill prompts[0] to prompts[3].
    for (int i = 0; i < 4; ++i) GetIniValue(t, "[PROMPTS]", FormatText("PROMPT%d", i + 1), st.prompts[i]);
  }
}

// Writes every field in a fixed order and layout, defaults included, so a save always produces a
// complete file.
std::string FormatServerIni(const ServerSettings& st) {
  std::string out;
  out += "[GENERAL]\n";
  out += FormatText("LAUNCH_ON_STARTUP    = %d\n", st.launch_on_startup);
  out += FormatText("NEW_QUEUE            = %d\n\n", st.new_queue);
  out += "[FOLDERS]\n";
  // COUNT comes from the vector size, and FOLDERnn is numbered from 00; this matches what the
  // parser expects.
  out += FormatText("COUNT                = %d\n", static_cast<int>(st.folders.size()));
  for (size_t i = 0; i < st.folders.size(); ++i) {
    out += FormatText("FOLDER%02d             = %s\n", static_cast<int>(i), Quoted(st.folders[i]).c_str());
  }
  out += "\n[DATABASE]\n";
  out += "DEFAULT           = " + Quoted(st.database_default) + "\n";
  out += FormatText("FILE_VERSION      = %d\n", st.database_file_version);
  out += FormatText("DATABASE_ENABLED  = %d\n\n", st.database_enabled);
  out += "\n[BURNIN_CONFIG]\n";
  out += "DEFAULT  = " + Quoted(st.burnin_default) + "\n\n";
  out += "\n[SERVER_MODE]\n";
  out += FormatText("ACTIVE_SERVER     = %d \n", st.active_server);
  out += "\n[PXE_CONFIG]\n";
  out += "DEFAULT  = " + Quoted(st.pxe_default) + "\n";
  out += FormatText("DRIVERS_RUNTIME   = %d\n", st.drivers_runtime);
  out += FormatText("DRIVERS_IMAGE     = %d\n", st.drivers_image);
  out += FormatText("HBSERVER_LOGLEVEL = %d\n", st.log_level);
  out += "\n[CHROMEBOOK]\n";
  const ChromebookSettings& cb = st.chromebook;
  for (const ChromebookKey& k : kChromebookNumbersBeforeStrings) {
    out += ChromebookLine(k.key, std::to_string(cb.*k.field));
  }
  out += ChromebookLine("SERVER_IP", Quoted(cb.server_ip));
  out += ChromebookLine("PXE_PROFILE", Quoted(cb.pxe_profile));
  for (const ChromebookKey& k : kChromebookNumbersAfterStrings) {
    out += ChromebookLine(k.key, std::to_string(cb.*k.field));
  }
  // Unlike the other keys, USER_FIELD_COUNT and its values are written without column padding; the
  // parser reads them either way.
  out += FormatText("USER_FIELD_COUNT = %d\n", static_cast<int>(cb.user_field_values.size()));
  for (size_t i = 0; i < cb.user_field_values.size(); ++i) {
    out += FormatText("USER_FIELD_VALUE_%d = %s\n", static_cast<int>(i), Quoted(cb.user_field_values[i]).c_str());
  }
  return out;
}

// Holds only what ParseServerSettings reads from the local text: printers, labels, location and
// the four prompts.
std::string FormatServerLocalIni(const ServerSettings& st) {
  std::string out;
  out += "\n\n[REPORTING]\n";
  out += "PAGE_PRINTER      = " + Quoted(st.page_printer) + "\n";
  out += "LABEL_PRINTER     = " + Quoted(st.label_printer) + "\n";
  out += "LABEL_DRIVE       = " + Quoted(st.label_drive) + "\n";
  out += "LABEL_SYSTEM      = " + Quoted(st.label_system) + "\n";
  out += "LABEL_COMPONENT   = " + Quoted(st.label_component) + "\n";
  out += "\n\n[LOCATION]\n";
  out += "SYSTEM_NAME       = " + Quoted(st.system_name) + "\n";
  out += "SYSTEM_LOCATION1  = " + Quoted(st.system_location1) + "\n";
  out += "SYSTEM_LOCATION2  = " + Quoted(st.system_location2) + "\n";
  out += "\n\n[PROMPTS]\n";
  for (int i = 0; i < 4; ++i) {
    out += FormatText("PROMPT%d           = %s\n", i + 1, Quoted(st.prompts[i]).c_str());
  }
  return out;
}

// Returns a copy, so callers can read it at length without holding the lock.
ServerSettings GetServerSettings() {
  std::lock_guard<std::mutex> lock(settings_mutex);
  return settings_in_force;
}

// `change` runs with the lock held. Because std::mutex is not recursive, calling GetServerSettings
// or UpdateServerSettings from inside it would deadlock.
void UpdateServerSettings(const std::function<void(ServerSettings&)>& change) {
  std::lock_guard<std::mutex> lock(settings_mutex);
  change(settings_in_force);
}

void LoadHBServerINI() {
  // Both files are read before the lock is taken, so file access never blocks other users of the
  // settings.
  std::optional<std::string> main_text = LoadSettingsText(kServerIniPath);
  std::optional<std::string> local_text = LoadSettingsText(kServerLocalIniPath);
  ServerSettings loaded;
  UpdateServerSettings([&](ServerSettings& st) {
    ParseServerSettings(main_text ? &*main_text : nullptr, local_text ? &*local_text : nullptr, st);
    // The copy lets the steps below use one consistent snapshot after the lock is released.
    loaded = st;
  });
  // These calls reach other parts of the process and run outside the settings lock.
  Product().active_server.store(loaded.active_server);
  SetLogLevel(loaded.log_level);
  GetParts().load_updates_settings();
  SetOperationModeChecks(loaded.active_server);
  GetConsole().SetMenuCheck(kMenuLaunchOnStartup, loaded.launch_on_startup != 0);

  const ChromebookSettings& cb = loaded.chromebook;
  WriteLogF(0, "\n%s\n---------------------------------------------\n", "LoadHBServerINI()");
  WriteLogF(0,
            "ACTIVE_SERVER = %d\nAUTOSTART = %d\nAUTOREBOOT = %d\nSERVER_IP = %s\nPXE_PROFILE = %s\n"
            "DIAGNOSTICS = %d\nUSER_FIELD_COUNT = %d\n\n",
            loaded.active_server, cb.autostart, cb.autoreboot, cb.server_ip.c_str(),
            cb.pxe_profile.c_str(), cb.diagnostics, static_cast<int>(cb.user_field_values.size()));
}

void SaveHBServerINI() {
  ServerSettings st = GetServerSettings();
  // Creates "config" first, because both file paths lie inside it.
  fs::CreateDirectories("config");
  fs::SaveText(kServerIniPath, FormatServerIni(st));
  fs::SaveText(kServerLocalIniPath, FormatServerLocalIni(st));
}
