// What a run needs to know besides its slot: the [CHROMEBOOK] settings, the values of the
// Chromebook client profile with its condition file and user-field template, the mode, and
// where the maker's test web server keeps this site's results. Taken as a copy per request.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/server_settings.h"

struct ConditionChoice {
  std::string text;
  int grade = 0;
};

struct ConditionCategory {
  std::string name;
  bool multiple = false;
  std::vector<ConditionChoice> choices;  // at most 25
};

struct UserFieldDefinition {
  std::string name;          // as the template writes it ("<PROMPT1:Job>" style names too)
  std::string display_name;
};

// The Chromebook profile ("PXE/<PXE_PROFILE>.PXE" in the override folder) as runs use it.
struct ChromebookProfile {
  std::string name;  // PXE_PROFILE
  // [POST_ERASURE]
  int report_on_completion = 0;
  std::string autogenerate_template;
  // [INTERFACE]
  int use_custom_system_label = 0;
  std::string default_log_folder, report_folder;  // as written (templates not expanded)
  // [TEMPLATES]
  std::string system_label_template, system_condition_file, user_fields_template;
  // [PRE_ERASURE]
  int require_condition_input = 0;
  int battery_pass_threshold = 0;
  std::string functional_grade = "F3";  // FUNCTIONAL_GRADE: the functional grade of a passed run
  // [DATABASE_ERP]
  int use_database = 0;
  std::string database_config_file;
  int makor_filename_type = 0;  // MAKOR_FILENAME_TYPE: 1 names the Makor file by asset id
  // the files it names
  std::vector<ConditionCategory> condition_categories;  // at most 24
  std::vector<std::string> condition_grade_names;      // grade number -> name, when the file has them
  std::vector<UserFieldDefinition> user_fields;         // at most 12
};

struct RunContext {
  ChromebookSettings settings;
  ChromebookProfile profile;
  bool mac_mode = false;        // the server's Apple mode
  std::string server_address;   // what scripts post to: SERVER_IP, with ":port" when not 80
  std::string server_folder, override_folder;
  std::string log_folder;       // the profile's DEFAULT_LOG_FOLDER under the override folder, expanded
  std::string report_folder;    // the profile's REPORT_FOLDER: ReportFolder, as every reader finds it
  std::string test_web_server;  // "host[:port]" of config/hosts.ini [HOSTS] TEST_WEB_SERVER
  std::string test_web_account; // [TEST_WEB] ACCOUNT: the account folder and CID
  std::string test_web_access_word;  // [TEST_WEB] ACCESS_WORD
  std::function<int64_t()> tick;     // milliseconds, monotonic (tests move it)

  bool ManualTestsConfigured() const { return settings.test_component != 0; }
};

// The context in force: settings, profile and hosts as last loaded.
RunContext CurrentRunContext();
// Replaces the cached profile (the panel reloads it after every store of the settings).
void SetChromebookProfile(const ChromebookProfile& profile);

// The one naming rule for every file named after a device or web text: characters outside
// [A-Za-z0-9._-] become "_"; "", "." and ".." become "_".
std::string SafeFileName(const std::string& text);
