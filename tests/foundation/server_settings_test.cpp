/*
 * Checks the shared server settings. UpdateServerSettings changes them through a callback and
 * GetServerSettings reads them; SaveHBServerINI writes kServerIniPath and kServerLocalIniPath, and
 * LoadHBServerINI reads both back. FormatServerIni and FormatServerLocalIni give the file text
 * with LF line ends, while the saved file uses CR LF. Tests round-trip every field with distinct
 * values, pin the exact line layout, load hand-written files and check the NewQueueMode and
 * percentage rules.
 */
#include "foundation/server_settings.h"

#include "foundation/ini.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// The settings are shared state, so each test starts from defaults and no earlier test's values
// can pass for a loaded one.
class ServerSettingsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    UpdateServerSettings([](ServerSettings& st) { st = ServerSettings(); });
  }
};

// Every key gets a value that differs from its default and from every other key's.
ServerSettings DistinctSettings() {
  ServerSettings st;
  st.launch_on_startup = 0;
  st.new_queue = 7;
  st.folders = {"D:\\Drivers\\A", "\\\\nas\\drivers"};
  st.database_default = "Database\\mysql.ini";
  st.database_file_version = 3;
  st.database_enabled = 1;
  st.burnin_default = "burn1";
  st.active_server = 2;
  st.pxe_default = "Default Profile";
  st.drivers_runtime = 0;
  st.drivers_image = 0;
  st.log_level = 2;
  ChromebookSettings& cb = st.chromebook;
  // The integer Chromebook fields, reached through member pointers, get 101, 102 and so on in list
  // order. Two fields swapped on save or load would then read back wrong.
  int n = 100;
  for (int ChromebookSettings::*f :
       {&ChromebookSettings::autostart, &ChromebookSettings::autoreboot, &ChromebookSettings::enable_debug,
        &ChromebookSettings::diagnostics, &ChromebookSettings::test_cpu, &ChromebookSettings::test_storage,
        &ChromebookSettings::test_memory, &ChromebookSettings::memory_pcnt, &ChromebookSettings::test_sensors,
        &ChromebookSettings::test_bluetooth, &ChromebookSettings::test_battery, &ChromebookSettings::test_component,
        &ChromebookSettings::test_keyboard, &ChromebookSettings::test_mic, &ChromebookSettings::test_speaker,
        &ChromebookSettings::test_webcam, &ChromebookSettings::test_display, &ChromebookSettings::test_cosmetics,
        &ChromebookSettings::test_sysinfo, &ChromebookSettings::test_userfields, &ChromebookSettings::battery_time,
        &ChromebookSettings::battery_pcnt, &ChromebookSettings::battery_prompt, &ChromebookSettings::cpu_test_time,
        &ChromebookSettings::update_chromeos, &ChromebookSettings::auto_apply_user_fields}) {
    cb.*f = ++n;
  }
  cb.memory_pcnt -= 50;   // the percentages are read back only within their ranges
  cb.battery_pcnt -= 50;
  // Set to 0 here, yet a load gives 1, so the round-trip test checks it apart from ExpectSame.
  cb.fail_enrollment = 0;
  cb.server_ip = "10.1.2.3";
  cb.pxe_profile = "Chromebook Profile";
  // Twelve values exercise the count line and every numbered value line.
  for (int i = 0; i < 12; ++i) cb.user_field_values.push_back("value " + std::to_string(i));
  st.page_printer = "Page Printer";
  st.label_printer = "Zebra";
  st.label_drive = "drive.lbl";
  st.label_system = "system.lbl";
  st.label_component = "component.lbl";
  st.system_name = "Bench 7";
  st.system_location1 = "Building 2";
  st.system_location2 = "Room 14";
  for (int i = 0; i < 4; ++i) st.prompts[i] = "prompt " + std::to_string(i + 1);
  return st;
}

// Compares every field except chromebook.fail_enrollment, which does not survive a save and load.
void ExpectSame(const ServerSettings& a, const ServerSettings& b) {
  EXPECT_EQ(a.launch_on_startup, b.launch_on_startup);
  EXPECT_EQ(a.new_queue, b.new_queue);
  EXPECT_EQ(a.folders, b.folders);
  EXPECT_EQ(a.database_default, b.database_default);
  EXPECT_EQ(a.database_file_version, b.database_file_version);
  EXPECT_EQ(a.database_enabled, b.database_enabled);
  EXPECT_EQ(a.burnin_default, b.burnin_default);
  EXPECT_EQ(a.active_server, b.active_server);
  EXPECT_EQ(a.pxe_default, b.pxe_default);
  EXPECT_EQ(a.drivers_runtime, b.drivers_runtime);
  EXPECT_EQ(a.drivers_image, b.drivers_image);
  EXPECT_EQ(a.log_level, b.log_level);
  const ChromebookSettings& x = a.chromebook;
  const ChromebookSettings& y = b.chromebook;
  EXPECT_EQ(x.autostart, y.autostart);
  EXPECT_EQ(x.autoreboot, y.autoreboot);
  EXPECT_EQ(x.server_ip, y.server_ip);
  EXPECT_EQ(x.pxe_profile, y.pxe_profile);
  EXPECT_EQ(x.enable_debug, y.enable_debug);
  EXPECT_EQ(x.diagnostics, y.diagnostics);
  EXPECT_EQ(x.test_cpu, y.test_cpu);
  EXPECT_EQ(x.test_storage, y.test_storage);
  EXPECT_EQ(x.test_memory, y.test_memory);
  EXPECT_EQ(x.memory_pcnt, y.memory_pcnt);
  EXPECT_EQ(x.test_sensors, y.test_sensors);
  EXPECT_EQ(x.test_bluetooth, y.test_bluetooth);
  EXPECT_EQ(x.test_battery, y.test_battery);
  EXPECT_EQ(x.test_component, y.test_component);
  EXPECT_EQ(x.test_keyboard, y.test_keyboard);
  EXPECT_EQ(x.test_mic, y.test_mic);
  EXPECT_EQ(x.test_speaker, y.test_speaker);
  EXPECT_EQ(x.test_webcam, y.test_webcam);
  EXPECT_EQ(x.test_display, y.test_display);
  EXPECT_EQ(x.test_cosmetics, y.test_cosmetics);
  EXPECT_EQ(x.test_sysinfo, y.test_sysinfo);
  EXPECT_EQ(x.test_userfields, y.test_userfields);
  EXPECT_EQ(x.battery_time, y.battery_time);
  EXPECT_EQ(x.battery_pcnt, y.battery_pcnt);
  EXPECT_EQ(x.battery_prompt, y.battery_prompt);
  EXPECT_EQ(x.cpu_test_time, y.cpu_test_time);
  EXPECT_EQ(x.update_chromeos, y.update_chromeos);
  EXPECT_EQ(x.auto_apply_user_fields, y.auto_apply_user_fields);
  EXPECT_EQ(x.user_field_values, y.user_field_values);
  EXPECT_EQ(a.page_printer, b.page_printer);
  EXPECT_EQ(a.label_printer, b.label_printer);
  EXPECT_EQ(a.label_drive, b.label_drive);
  EXPECT_EQ(a.label_system, b.label_system);
  EXPECT_EQ(a.label_component, b.label_component);
  EXPECT_EQ(a.system_name, b.system_name);
  EXPECT_EQ(a.system_location1, b.system_location1);
  EXPECT_EQ(a.system_location2, b.system_location2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.prompts[i], b.prompts[i]);
}

// Writes distinct values, resets to defaults and loads, expecting each value back. After the load
// the console records 10630 as checked and 10628 as not.
TEST_F(ServerSettingsTest, SaveAndLoadGiveEveryValueBackButFailEnrollment) {
  ScriptedConsole console;
  ServerSettings written = DistinctSettings();
  UpdateServerSettings([&](ServerSettings& st) { st = written; });
  SaveHBServerINI();
  UpdateServerSettings([](ServerSettings& st) { st = ServerSettings(); });
  LoadHBServerINI();
  ServerSettings read = GetServerSettings();
  ExpectSame(read, written);
  EXPECT_EQ(read.chromebook.fail_enrollment, 1) << "FAIL_ENROLLMENT is written but never read";
  EXPECT_TRUE(console.Checked(10630));
  EXPECT_FALSE(console.Checked(10628));

  // Saved again, the files are byte for byte the same (NEW_QUEUE 7 stays 7).
  std::string main_before = ReadFile(kServerIniPath);
  std::string local_before = ReadFile(kServerLocalIniPath);
  // fail_enrollment returns to the 0 first written, so the second save gets the same input as the
  // first.
  UpdateServerSettings([](ServerSettings& st) { st.chromebook.fail_enrollment = 0; });
  SaveHBServerINI();
  EXPECT_EQ(ReadFile(kServerIniPath), main_before);
  EXPECT_EQ(ReadFile(kServerLocalIniPath), local_before);
  // NEW_QUEUE 7 lies outside 0 and 1, so it is not new queue mode.
  EXPECT_FALSE(NewQueueMode(read));
}

TEST_F(ServerSettingsTest, ExactLinesWithCrLf) {
  ServerSettings st;
  st.folders = {"C:\\Drivers"};
  st.chromebook.user_field_values = {"one"};
  std::string text = FormatServerIni(st);
  // rfind at position 0 is a starts-with check. It pins the section order, key padding, blank
  // lines and the trailing space after ACTIVE_SERVER.
  EXPECT_EQ(text.rfind("[GENERAL]\nLAUNCH_ON_STARTUP    = 1\nNEW_QUEUE            = 1\n\n[FOLDERS]\n"
                       "COUNT                = 1\nFOLDER00             = \"C:\\Drivers\"\n\n[DATABASE]\n"
                       "DEFAULT           = \"\"\nFILE_VERSION      = 0\nDATABASE_ENABLED  = 0\n\n\n"
                       "[BURNIN_CONFIG]\nDEFAULT  = \"\"\n\n\n[SERVER_MODE]\nACTIVE_SERVER     = 0 \n\n"
                       "[PXE_CONFIG]\nDEFAULT  = \"\"\nDRIVERS_RUNTIME   = 1\nDRIVERS_IMAGE     = 1\n"
                       "HBSERVER_LOGLEVEL = 1\n\n[CHROMEBOOK]\nAUTOSTART              = 0\n",
                       0),
            0u);
  EXPECT_NE(text.find("\nSERVER_IP              = \"\"\nPXE_PROFILE            = \"\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nAUTO_APPLY_USER_FIELDS = 0\nUSER_FIELD_COUNT = 1\nUSER_FIELD_VALUE_0 = \"one\"\n"),
            std::string::npos);
  // The user field lines come last, so the text ends with the one value line.
  EXPECT_TRUE(text.ends_with("USER_FIELD_VALUE_0 = \"one\"\n"));
  // The local file's text starts with two blank lines before [REPORTING].
  EXPECT_EQ(FormatServerLocalIni(st).rfind("\n\n[REPORTING]\nPAGE_PRINTER      = \"\"\n", 0), 0u);

  SaveHBServerINI();
  std::string bytes = ReadFile(kServerIniPath);
  EXPECT_EQ(bytes.rfind("[GENERAL]\r\nLAUNCH_ON_STARTUP    = 1\r\n", 0), 0u);
  // No two LFs in a row means even blank lines end in CR LF.
  EXPECT_EQ(bytes.find("\n\n"), std::string::npos) << "every line end is CR LF";
}

// A double quote in a value comes back as a single quote and a line end as a space. That way a
// value cannot end its line early or inject a PROMPT2 key, and prompts[1] keeps its own value.
TEST_F(ServerSettingsTest, ValuesWithQuotesAndLineEndsStillReadBack) {
  UpdateServerSettings([](ServerSettings& st) {
    st.prompts[0] = "17\" LCD";
    st.system_name = "line one\nPROMPT2 = \"evil\"";
    st.prompts[1] = "kept";
  });
  SaveHBServerINI();
  LoadHBServerINI();
  ServerSettings st = GetServerSettings();
  EXPECT_EQ(st.prompts[0], "17' LCD");
  EXPECT_EQ(st.prompts[1], "kept");
  EXPECT_EQ(st.system_name, "line one PROMPT2 = 'evil'");
}

// With neither file present, a load empties the local values set before but keeps the defaults:
// launch_on_startup 1, memory_pcnt 100 and a new_queue that counts as new queue mode.
TEST_F(ServerSettingsTest, MissingFilesKeepDefaultsAndClearLocalValues) {
  UpdateServerSettings([](ServerSettings& st) {
    st.system_name = "old";
    st.prompts[2] = "old";
    st.label_printer = "old";
  });
  LoadHBServerINI();
  ServerSettings st = GetServerSettings();
  EXPECT_EQ(st.system_name, "");
  EXPECT_EQ(st.prompts[2], "");
  EXPECT_EQ(st.label_printer, "");
  EXPECT_EQ(st.launch_on_startup, 1);
  EXPECT_EQ(st.chromebook.memory_pcnt, 100);
  EXPECT_TRUE(NewQueueMode(st));
}

// When DATABASE_ENABLED is absent it follows DEFAULT: 1 for a path, 0 for empty, while an explicit
// 0 wins over a path. The last loaded file also shows DEFAULT's slashes turned to backslashes.
TEST_F(ServerSettingsTest, DatabaseEnabledRuleAndFolderSlashes) {
  struct Case {
    const char* file;
    int enabled;
  } cases[] = {
      {"[DATABASE]\nDEFAULT = \"Database/my.ini\"\n", 1},
      {"[DATABASE]\nDEFAULT = \"\"\n", 0},
      {"[DATABASE]\nDEFAULT = \"Database/my.ini\"\nDATABASE_ENABLED = 0\n", 0},
  };
  for (const Case& c : cases) {
    // Each case starts from defaults so an earlier case's value cannot pass for this one's.
    UpdateServerSettings([](ServerSettings& st) { st = ServerSettings(); });
    WriteFile(kServerIniPath, c.file);
    LoadHBServerINI();
    EXPECT_EQ(GetServerSettings().database_enabled, c.enabled) << c.file;
  }
  EXPECT_EQ(GetServerSettings().database_default, "Database\\my.ini");
}

// Only 0 and 1 select the new queue; -1, 2 and 9 do not.
TEST(NewQueue, ZeroAndOneMeanTheNewQueue) {
  ServerSettings st;
  for (int v : {0, 1}) {
    st.new_queue = v;
    EXPECT_TRUE(NewQueueMode(st));
  }
  for (int v : {-1, 2, 9}) {
    st.new_queue = v;
    EXPECT_FALSE(NewQueueMode(st));
  }
}

}  // namespace

// Parses one main-file text with no second text. Memory is kept in 1..100 and battery in 0..100:
// 9999 gives 100, 0 gives 1 for memory and -5 gives 0 for battery, while 55 and 3 pass unchanged.
TEST(ChromebookPercents, AreReadOnlyWithinTheirRanges) {
  struct Case {
    const char* memory;
    const char* battery;
    int memory_pcnt, battery_pcnt;
  } cases[] = {{"9999", "9999", 100, 100}, {"0", "-5", 1, 0}, {"55", "3", 55, 3}};
  for (const Case& c : cases) {
    ServerSettings settings;
    // CR LF line ends, as in a saved file.
    const std::string text = std::string("[CHROMEBOOK]\r\nMEMORY_PCNT = ") + c.memory + "\r\nBATTERY_PCNT = " + c.battery + "\r\n";
    ParseServerSettings(&text, nullptr, settings);
    EXPECT_EQ(settings.chromebook.memory_pcnt, c.memory_pcnt) << c.memory;
    EXPECT_EQ(settings.chromebook.battery_pcnt, c.battery_pcnt) << c.battery;
  }
}
