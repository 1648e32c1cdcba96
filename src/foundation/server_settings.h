// The server's own settings, "config/HBServer.ini" and the per-machine
// "config/HBServer_local.ini". One record, read at start and written whole after each change.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ChromebookSettings {
  int autostart = 0;
  int autoreboot = 1;
  int fail_enrollment = 1;  // written, never read: 1 at every start
  std::string server_ip;
  std::string pxe_profile;
  int enable_debug = 0;
  int diagnostics = 0;
  int test_cpu = 0;
  int test_storage = 0;
  int test_memory = 0;
  int memory_pcnt = 100;
  int test_sensors = 0;
  int test_bluetooth = 0;
  int test_battery = 0;
  int test_component = 0;
  int test_keyboard = 0;
  int test_mic = 0;
  int test_speaker = 0;
  int test_webcam = 0;
  int test_display = 0;
  int test_cosmetics = 0;
  int test_sysinfo = 0;
  int test_userfields = 0;
  int battery_time = 60;
  int battery_pcnt = 1;
  int battery_prompt = 0;
  int cpu_test_time = 60;
  int update_chromeos = 0;
  int auto_apply_user_fields = 0;
  std::vector<std::string> user_field_values;  // USER_FIELD_COUNT and USER_FIELD_VALUE_%d
};

// MEMORY_PCNT into 1..100 and BATTERY_PCNT into 0..100: a larger memory share or drain only
// makes sound devices fail their tests.
void ClampChromebookPercents(ChromebookSettings& settings);

struct ServerSettings {
  // [GENERAL]
  int launch_on_startup = 1;
  int new_queue = 1;  // written back as read
  // [FOLDERS]
  std::vector<std::string> folders;  // driver-repository roots
  // [DATABASE]
  std::string database_default;
  int database_file_version = 0;
  int database_enabled = 0;
  // [BURNIN_CONFIG]
  std::string burnin_default;
  // [SERVER_MODE]
  int active_server = 0;
  // [PXE_CONFIG]
  std::string pxe_default;
  int drivers_runtime = 1;
  int drivers_image = 1;
  int log_level = 1;
  // [CHROMEBOOK]
  ChromebookSettings chromebook;
  // "config/HBServer_local.ini"
  std::string page_printer;
  std::string label_printer;
  std::string label_drive;
  std::string label_system;
  std::string label_component;
  std::string system_name;
  std::string system_location1;
  std::string system_location2;
  std::string prompts[4];
};

constexpr const char* kServerIniPath = "config/HBServer.ini";
constexpr const char* kServerLocalIniPath = "config/HBServer_local.ini";

// The deferred queue's mode flag as NEW_QUEUE gives it: true for 0 or 1, false otherwise.
bool NewQueueMode(const ServerSettings& settings);

// Parses the two files' texts into `settings` (missing texts and keys keep its values;
// the location values, prompts and printer names are cleared first).
void ParseServerSettings(const std::string* main_text, const std::string* local_text,
                         ServerSettings& settings);
// The exact texts (LF line ends) the save writes.
std::string FormatServerIni(const ServerSettings& settings);
std::string FormatServerLocalIni(const ServerSettings& settings);

// A copy of the settings in force.
ServerSettings GetServerSettings();
// Changes the settings in force under their lock (callers save afterwards).
void UpdateServerSettings(const std::function<void(ServerSettings&)>& change);

// Reads both files (and the updates settings) into the settings in force, sets the mode
// and log level of the process and the Operation Mode check marks, and logs the result.
void LoadHBServerINI();
// Writes both files whole, atomically; a file that cannot be written is skipped.
void SaveHBServerINI();
