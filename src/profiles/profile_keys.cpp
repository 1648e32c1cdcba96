/*
 * Builds the one table that describes every profile key: section, written key, member of
 * ProductSettings, column, panel label and field kind, choice codes, flags and texts to preset.
 * BuildTable fills it once through KeyTable, whose Section sets the section and column for the
 * rows that follow and whose Row modifiers change the row just added. ProfileKeys hands out the
 * built table. The writer walks the table in its order; the reader walks ProfileReadSections and
 * picks each section's rows from it. KeyValueText and SetKeyValueText turn a member into text and
 * back, by the type of its member pointer.
 */
#include "profiles/profile_keys.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "foundation/log.h"

namespace {

using PS = ProductSettings;

// Codes are the labels' positions from 0: Positions({"OFF", "ON"}) gives OFF 0 and ON 1. Choices
// whose stored codes are not positions are written below as explicit {label, code} lists instead.
std::vector<KeyChoice> Positions(std::initializer_list<const char*> labels) {
  std::vector<KeyChoice> out;
  int code = 0;
  for (const char* label : labels) out.push_back({label, code++});
  return out;
}

// Shared lists; each Choice given one gets its own copy in its row.
const std::vector<KeyChoice> kOffOn = Positions({"OFF", "ON"});
const std::vector<KeyChoice> kTestCodes = Positions({"OFF", "Startup", "Post-Erasure"});
const std::vector<KeyChoice> kLabelUse = Positions({"OFF", "PASS/FAIL", "FAIL only", "PASS only"});
const std::vector<KeyChoice> kPhysical = Positions({"LUN access only", "SLOW PHYSICAL", "FAST PHYSICAL"});
const std::vector<KeyChoice> kDriveCache = Positions({"Disabled", "Enabled", "As currently configured"});

// Builds the table one section at a time; each Add returns the row for its modifiers.
class KeyTable {
 public:
  // A Row refers into `keys`, and the next Add may move the vector's storage, so a Row is valid
  // only until then; modifiers are chained straight after the Add that returned it.
  class Row {
   public:
    explicit Row(ProfileKey& k) : k_(k) {}
    // Overrides the section's column for this row only.
    Row& Column(int c) { k_.column = c; return *this; }
    // Adds a blank after the value when the row is written.
    Row& Blank() { k_.flags |= kTrailingBlank; return *this; }
    // ORs into the flags, so Blank and any number of Flags calls add up.
    Row& Flags(unsigned f) { k_.flags |= f; return *this; }
    // The length limit ReadRow hands to GetIniValue and SetKeyValueText truncates to.
    Row& Cap(size_t c) { k_.capacity = c; return *this; }
    // Stores a separate name for reading; the writer always writes `key`, so a lookup text changes
    // only how the key is found.
    Row& Lookup(const char* l) { k_.lookup = l; return *this; }
    Row& Reset(const char* v) { k_.reset = v; return *this; }
    // ApplyPresets sets this text before every read: Preset("") makes a missing key read as empty
    // rather than keep the previous profile's text.
    Row& Preset(const char* v) { k_.preset = v; return *this; }
    // Only stored on the row; KeyValueText and SetKeyValueText below read and write the member
    // unscaled.
    Row& Scale(double s) { k_.scale = s; return *this; }

   private:
    ProfileKey& k_;
  };

  // Rows added after this take `name` and `column` until the next call.
  void Section(const char* name, int column) {
    section_ = name;
    column_ = column;
  }

  // A null label gives an empty label and kind kNone whatever kind is passed, so rows made by Int
  // have no panel field. The row is stored by value and returned as a Row for chaining.
  Row Add(const char* key, KeyType type, KeyMember member, const char* label, FieldKind kind,
          std::vector<KeyChoice> choices = {}) {
    ProfileKey k;
    k.section = section_;
    k.key = key;
    k.type = type;
    k.member = member;
    k.column = column_;
    k.label = label == nullptr ? "" : label;
    k.kind = label == nullptr ? FieldKind::kNone : kind;
    k.choices = std::move(choices);
    keys.push_back(std::move(k));
    return Row(keys.back());
  }

  Row Int(const char* key, int PS::*m) { return Add(key, KeyType::kInt, m, nullptr, FieldKind::kNone); }
  // Check, Choice and Number all keep int members and are read and written alike; only the field
  // kind handed to the panel differs.
  Row Check(const char* key, int PS::*m, const char* label) {
    return Add(key, KeyType::kInt, m, label, FieldKind::kCheck);
  }
  Row Choice(const char* key, int PS::*m, const char* label, std::vector<KeyChoice> choices) {
    return Add(key, KeyType::kInt, m, label, FieldKind::kChoice, std::move(choices));
  }
  Row Number(const char* key, int PS::*m, const char* label) {
    return Add(key, KeyType::kInt, m, label, FieldKind::kNumber);
  }
  Row Text(const char* key, std::string PS::*m, const char* label) {
    return Add(key, KeyType::kString, m, label, FieldKind::kText);
  }

  std::vector<ProfileKey> keys;

 private:
  // Rows added before the first Section would get an empty section and column 28; BuildTable calls
  // Section first.
  const char* section_ = "";
  int column_ = 28;
};

// Each code is the list's size before the push: "Ignore speeds 0.0" is 0, "Abort < 1.0 MB/s" to
// "Abort < 80.0 MB/s" are 1 to 9, and "Fail < 1.0 MB/s" to "Fail < 80.0 MB/s" are 10 to 18.
std::vector<KeyChoice> MinSpeedChoices() {
  std::vector<KeyChoice> out = {{"Ignore speeds 0.0", 0}};
  const char* const speeds[] = {"1.0", "2.0", "5.0", "10.0", "20.0", "30.0", "40.0", "60.0", "80.0"};
  for (const char* action : {"Abort", "Fail"}) {
    for (const char* speed : speeds) {
      out.push_back({FormatText("%s < %s MB/s", action, speed), static_cast<int>(out.size())});
    }
  }
  return out;
}

// Table order is write order, and within a section it is also read order. A section's rows must
// stay together: the writer starts a new header each time the section changes, so a section
// reopened later would be written twice.
std::vector<ProfileKey> BuildTable() {
  KeyTable t;
  using K = KeyType;
  using F = FieldKind;

  t.Section("[COMMENT]", 12);
  // Always written as 1; read into ini_version like any int, and the load logs it.
  t.Add("INI_VERSION", K::kInt, &PS::ini_version, nullptr, F::kNone).Flags(kFixedOne | kBlankLineAfter);
  // A profile without COMMENT1 or COMMENT2 reads as "N/A".
  t.Text("COMMENT1", &PS::comment1, "Comment line 1").Cap(kCommentCapacity).Preset("N/A");
  t.Text("COMMENT2", &PS::comment2, "Comment line 2").Cap(kCommentCapacity).Preset("N/A");
  t.Text("PROFILE", &PS::profile, "Profile display name").Flags(kBlankLineAfter).Preset("");

  t.Section("[DEVICE_LIST]", 24);
  t.Check("LEGACY_COLORS", &PS::legacy_colors, "Legacy colour scheme").Column(23).Reset("0");
  t.Check("TID", &PS::tid, "Show IP address/SCSI ID").Reset("1");
  t.Check("FULL_TID", &PS::full_tid, "Show full IP address/SCSI ID").Reset("1");
  t.Check("FILE_MAPPING", &PS::file_mapping, "Show file mapping").Reset("0");
  t.Check("FULL_FILE_MAPPING", &PS::full_file_mapping, "Show full file mapping").Reset("0");
  t.Check("MFG", &PS::mfg, "Show manufacturer").Reset("0");
  t.Check("MODEL", &PS::model, "Show model").Reset("1");
  t.Check("CODEREV", &PS::coderev, "Show firmware revision").Reset("0");
  t.Check("CAPACITY", &PS::capacity, "Show capacity").Reset("0");
  t.Check("SN", &PS::sn, "Show serial number").Reset("1");
  t.Check("LOG", &PS::log, "Show log").Reset("0");
  t.Check("FULL_LOG_PATH", &PS::full_log_path, "Show full log path").Reset("0");
  t.Check("SPEED", &PS::speed, "Show speed").Reset("0");
  t.Choice("TIME", &PS::time, "Show time", Positions({"OFF", "Fractional", "hr:min:sec"})).Reset("0");
  t.Check("LOCATION1", &PS::location1, "Show location 1").Reset("0");
  // Written as LOCATION2; only the lookup used for reading differs.
  t.Check("LOCATION2", &PS::location2, "Show location 2").Lookup("LOCATION2 ").Reset("0");
  t.Check("GLIST", &PS::glist, "Show grown list (reallocated sectors)").Reset("0");
  t.Check("POWER_ON_HOURS", &PS::power_on_hours, "Show power-on hours").Reset("0");
  t.Check("HEALTH", &PS::health, "Show health/grades").Reset("0");
  t.Check("FLEX1", &PS::flex1, "Show flex field 1").Reset("0");
  t.Check("FLEX2", &PS::flex2, "Show flex field 2").Reset("0");
  t.Check("FLEX3", &PS::flex3, "Show flex field 3").Reset("0");
  t.Check("FLEX4", &PS::flex4, "Show flex field 4").Reset("0");
  t.Check("USER1", &PS::user1, "Show user field 1").Reset("0");
  t.Check("USER2", &PS::user2, "Show user field 2").Reset("0");
  t.Check("USER3", &PS::user3, "Show user field 3").Reset("0");
  t.Check("USER4", &PS::user4, "Show user field 4").Reset("0");
  t.Check("SORT_BY_PHY", &PS::sort_by_phy, "Sort by physical port").Reset("0");
  t.Check("UNLOCK_SYSTEM_DISKS", &PS::unlock_system_disks, "Unlock system disks").Reset("0");
  t.Check("SHOW_USB", &PS::show_usb, "Include USB devices").Reset("0");
  t.Int("SHOW_PARTITIONED_DISKS", &PS::show_partitioned_disks).Flags(kReadOnly).Reset("0");

  t.Section("[LOG]", 24);
  t.Check("TESTRUN_INFO", &PS::testrun_info, "Log test-run information");
  t.Check("CANNED_INFO", &PS::canned_info, "Log canned information");
  // When a save creates the profile file, CDB, ERROR_DESCRIPTION, SENSE_DATA and SN_LOGNAME are
  // set to 1 and CLEAR_LOG_ON_START to 0 before writing.
  t.Check("CDB", &PS::cdb, "Log command blocks (CDB)");
  t.Check("ERROR_DESCRIPTION", &PS::error_description, "Log error descriptions");
  t.Check("SENSE_DATA", &PS::sense_data, "Log sense data");
  t.Check("SN_LOGNAME", &PS::sn_logname, "Name logs by serial number");
  t.Check("PREFIX_TIMESTAMP", &PS::prefix_timestamp, "Time stamp in front of log names").Lookup("PREFIX_TIMESTAMP ");
  t.Check("CLEAR_LOG_ON_START", &PS::clear_log_on_start, "Clear the log on start");
  t.Choice("PARSE_EXISTING_LOG", &PS::parse_existing_log, "Load the previous log on discovery",
           Positions({"OFF", "Logs + Stamp", "Log Only", "Stamp Only (No Resume)"}))
      .Column(25);
  t.Number("PARSE_EXISTING_DAYS", &PS::parse_existing_days, "Days a previous log stays usable").Column(25);
  t.Check("DEBUG_TO_OVERRIDE_ALWAYS", &PS::debug_to_override_always, "Copy the debug log to the override folder")
      .Column(25);

  t.Section("[STRINGTWEAKS]", 28);
  t.Check("PHYSICAL_SIZE_UNITS", &PS::physical_size_units, "Form factors followed by -inch");
  t.Check("CAPACITY_SPACE", &PS::capacity_space, "Blank between capacity and unit");
  t.Check("NO_FRACTIONAL_CAPACITY", &PS::no_fractional_capacity, "No fractional memory capacity");
  t.Choice("FRACTIONAL_CAPACITY_STORAGE", &PS::fractional_capacity_storage, "Storage capacity form",
           Positions({"Rounding w/ 1 decimal pt", "Rounding w/ 2 decimal pts", "Exact 1 decimal pt",
                      "Exact 2 decimal pts"}));
  t.Check("NO_CONNECTION_SPEED", &PS::no_connection_speed, "No connection speed in drive descriptions");
  t.Check("NO_MFG_IN_MODEL", &PS::no_mfg_in_model, "No manufacturer in the model");
  t.Check("SIMPLE_MODEL", &PS::simple_model, "Shortened model text");
  t.Check("MEMORY_SERIAL_NUMBERS", &PS::memory_serial_numbers, "Memory module serial numbers");
  t.Check("BEST_GUESS", &PS::best_guess, "Educated guesses for unknown features");

  t.Section("[INTERFACE]", 28);
  t.Check("RESTART_CRASHED_PROCESSES", &PS::restart_crashed_processes, "Restart crashed processes");
  // An empty log or report folder is filled with a dated template by the reader and turned to
  // backslashes; empty report file names get "<YEARMON>_<DOCID>".
  t.Text("DEFAULT_LOG_FOLDER", &PS::default_log_folder, "Log folder");
  t.Text("REPORT_FOLDER", &PS::report_folder, "Report folder");
  t.Text("REPORT_FILENAME", &PS::report_filename, "Report file name");
  t.Text("REPORT_FILENAME_ONEPAGE", &PS::report_filename_onepage, "One-page report file name");
  t.Choice("USE_CUSTOM_LABEL", &PS::use_custom_label, "Device labels", kLabelUse).Reset("0");
  t.Choice("USE_CUSTOM_SYSTEM_LABEL", &PS::use_custom_system_label, "System labels", kLabelUse).Reset("0");
  // The code is one less than the count shown: "1" is stored as 0 and "10" as 9.
  t.Choice("LABEL_NUM", &PS::label_num, "Device labels printed",
           Positions({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}))
      .Reset("0");
  t.Choice("SYSTEM_LABEL_NUM", &PS::system_label_num, "System labels printed",
           Positions({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}))
      .Reset("0");
  t.Check("SELECT_ON_STARTUP", &PS::select_on_startup, "Select all drives on start-up").Reset("0");
  // Positions: "+10s delay" is stored as 3.
  t.Choice("ERASE_ON_STARTUP", &PS::erase_on_startup, "Erase all drives on start-up",
           Positions({"OFF", "ON", "+5s delay", "+10s delay", "+15s delay"}))
      .Reset("0");
  t.Check("ERASE_ON_DISCOVERY", &PS::erase_on_discovery, "Erase when a device is discovered").Reset("0");
  t.Check("ENUMERATE_PCI_DEVICES", &PS::enumerate_pci_devices, "List PCI devices");
  t.Choice("SYSID_TYPE", &PS::sysid_type, "System identifier",
           {{"OFF", 1}, {"Serial Number", 1}, {"Windows Name", 2}, {"Location Name", 3}, {"Asset Tag", 4}});
  t.Check("STOP_RESTART_RESCAN", &PS::stop_restart_rescan, "Stop and resume erasures on rescan");
  t.Check("DELETE_LOGS_AFTER_ARCHIVE", &PS::delete_logs_after_archive, "Delete logs after archiving");
  t.Check("TASKMASTER_RESTART", &PS::taskmaster_restart, "Restart crashes with the task supervisor");
  t.Check("DB_BEFORE_REPORT", &PS::db_before_report, "Reports only after the database upload");
  t.Check("DISCARD_MISSING_BATTERY", &PS::discard_missing_battery, "Discard missing laptop batteries");
  t.Check("BACKUP_RELATIVE_TO_HB", &PS::backup_relative_to_hb, "Backup folders relative to the server");
  t.Text("BACKUP_LOG_FOLDER", &PS::backup_log_folder, "Backup log folder 1").Preset("");
  t.Text("BACKUP_LOG_FOLDER2", &PS::backup_log_folder2, "Backup log folder 2").Preset("");
  t.Text("BACKUP_REPORT_FOLDER", &PS::backup_report_folder, "Backup report folder 1").Preset("");
  t.Text("BACKUP_REPORT_FOLDER2", &PS::backup_report_folder2, "Backup report folder 2").Preset("");
  // An empty or missing ARCHIVE_FOLDER reads as "Archives"; the load creates the folder only when
  // it lies inside the server folder.
  t.Text("ARCHIVE_FOLDER", &PS::archive_folder, "Archive folder").Preset("");
  t.Text("ARCHIVE_NAME", &PS::archive_name, "Archive file name").Preset("");
  t.Number("DEFAULT_REPORT_SORT", &PS::default_report_sort, "Default report sort order");
  t.Number("DEFAULT_REPORT_STATUS", &PS::default_report_status, "Default report status filter");
  t.Int("DEFAULT_REPORT_TYPE", &PS::default_report_type);
  // Preset to 1, so a profile without the key reads as on.
  t.Check("GENERATE_SYSTEM_INFO", &PS::generate_system_info, "Produce the system information record").Preset("1");
  // The panel offers only 0 and 4; the writer turns a stored 2 into 1, and a save in device mode 3
  // writes 0.
  t.Choice("PHYSICAL_INTERFACE_ACTIVE", &PS::physical_interface_active, "Interface mode",
           {{"List Interface", 0}, {"System Interface", 4}});
  t.Int("ERASURE_VERIFY_MODE", &PS::erasure_verify_mode);
  // The load sets this to 0 before reading, so a profile without the key reads as "Drive Erasure";
  // position 3 is the mode in which a save writes interface mode 0.
  t.Choice("MERVOX_DEVICE_MODE", &PS::mervox_device_mode, "Operating mode",
           Positions({"Drive Erasure", "Drive Verification", "Switch Erasure", "Monitor Audit/Testing"}))
      .Column(27);
  t.Check("ERASURE_STATION", &PS::erasure_station, "Drive-erasure station").Column(27);
  t.Text("HTTP_API_SERVER_ADDRESS", &PS::http_api_server_address, "HTTP API server address")
      .Column(27)
      .Cap(kShortCapacity);
  // RECYCLER_MODE is also in [RECYCLER]. The reader reads [INTERFACE] first, so when both keys are
  // present and read, the [RECYCLER] value is the one kept; FindProfileKey prefers the row
  // Written() accepts.
  t.Int("RECYCLER_MODE", &PS::recycler_mode).Flags(kReadOnly);

  t.Section("[ERASURE]", 28);
  // Shares its member with PRIMARY_ERASURE_METHOD, which follows it in [ERASURE]; when a file has
  // both keys the newer one, read second, wins.
  t.Add("ATA_ERASURE_METHOD", K::kString, &PS::primary_erasure_method, nullptr, F::kNone)
      .Flags(kReadOnly)
      .Cap(kMethodCapacity);
  t.Text("PRIMARY_ERASURE_METHOD", &PS::primary_erasure_method, "Primary erasure method")
      .Cap(kMethodCapacity)
      .Reset("NIST 800-88 rev1 Purge");
  t.Text("FALLBACK_ERASURE_METHOD", &PS::fallback_erasure_method, "Fallback erasure method")
      .Cap(kMethodCapacity)
      .Reset("NIST 800-88 rev1 Clear");
  // Preset, so a profile without the key reads as "Verify Disk Fully".
  t.Text("KELVIRANT_METHOD", &PS::kelvirant_method, "Verification method")
      .Cap(kMethodCapacity)
      .Reset("Verify Disk Fully")
      .Preset("Verify Disk Fully");
  t.Text("SWITCH_METHOD", &PS::switch_method, "Switch erasure method")
      .Cap(kMethodCapacity)
      .Reset("NIST 800-88 rev1 Purge")
      .Preset("NIST 800-88 rev1 Purge");
  t.Text("MONITOR_METHOD", &PS::monitor_method, "Monitor audit/testing method")
      .Column(29)
      .Cap(kMethodCapacity)
      .Preset("Audit and Test");
  t.Text("DEFAULT_RULE", &PS::default_rule, "Default erasure rule file").Preset("");
  t.Check("TREAT_HYBRID_AS_SSD", &PS::treat_hybrid_as_ssd, "Treat hybrid drives as SSD");
  t.Check("SECURE_ERASE_ENHANCED", &PS::secure_erase_enhanced, "Support enhanced secure erase");
  t.Check("PREVALIDATE_OPCODES", &PS::prevalidate_opcodes, "Pre-validate opcodes");
  t.Choice("DETECT_USABLE_CAPACITY", &PS::detect_usable_capacity, "Detect unusable capacity",
           Positions({"OFF", "ON", "ON without single block"}));
  // A 64-bit member: SetKeyValueText rejects any text containing "-".
  t.Add("DETECT_USABLE_SIZE", K::kUInt64, &PS::detect_usable_size, "Test region size (MB)", F::kNumber)
      .Scale(1000000);
  t.Add("DETECT_USABLE_SIZE_PERCENT", K::kDouble, &PS::detect_usable_size_percent, "Test region density (%)",
        F::kNumber)
      .Scale(0.01);
  // After [ERASURE] is read, position 0 with VERIFY_VALUE 0 takes SPOT_VERIFY or else 1000, and
  // position 1 with VERIFY_VALUE 0 takes 10.
  t.Choice("VERIFY_METHOD", &PS::verify_method, "Post-erasure verification",
           Positions({"Spot Verification (Blocks)", "NIST 800-88 Slice Verification (Percentage)",
                      "Full Media Verification"}));
  t.Number("VERIFY_VALUE", &PS::verify_value, "Verification blocks or percentage");
  t.Number("NIST_CSV_TYPE", &PS::nist_csv_type, "NIST CSV form");
  // OFF is -1, so a stored 0 is the second choice, pre-seeding for self-erasure.
  t.Choice("SEED_AND_VERIFY", &PS::seed_and_verify, "Pre-seeding before verification",
           {{"OFF (Never Pre-Seed)", -1},
            {"Pre-Seed for Self-Erasure (Sanitize/Secure/Format)", 0},
            {"Pre-Seed for all Erasures", 1}});
  t.Number("WRITESAME_MINSPEED_MBS", &PS::writesame_minspeed_mbs, "Minimum WriteSame speed (MB/s)");
  t.Choice("ABORT_AFTER_SECURE", &PS::abort_after_secure, "Abort after secure erase",
           Positions({"OFF", "SATADOM Only", "ALL drives", "ALL drives immediately"}));
  // The member is the action text only; the file holds action and min_speed together as "Action <
  // speed", and the reader splits that back into both members.
  t.Add("MIN_SPEED_ACTION", K::kSpeedAction, &PS::min_speed_action, "Minimum speed action", F::kChoice,
        MinSpeedChoices())
      .Cap(kShortCapacity);
  t.Check("LOG_BLOCK_DATA", &PS::log_block_data, "Log block data");
  t.Choice("ATA_HPA_DCO_RESIZING", &PS::ata_hpa_dco_resizing, "Remove HPA/DCO resizing", kOffOn);
  t.Check("NONREPEATING_RANDOM", &PS::nonrepeating_random, "Non-repeating random pattern");
  t.Number("FORMAT_BLOCKSIZE", &PS::format_blocksize, "SCSI reformat block size");
  t.Check("ERASE_FORCE_RANDOM_FILL", &PS::erase_force_random_fill, "Force a random fill");
  t.Check("DISKERASE_ON_OVERRIDE", &PS::diskerase_on_override, "Use the override storage for disk erasure");
  t.Number("DEPARTITION_TIMEOUT", &PS::departition_timeout, "Departitioning time-out (s)");
  t.Choice("REMOVE_SCSI_WRITEPROTECT", &PS::remove_scsi_writeprotect, "Write-protection removal",
           Positions({"OFF", "Remove if No Access", "Always Remove Protections"}));

  t.Section("[COMPATIBILITY]", 28);
  t.Check("IGNORE_HEALTH_FEATURE_ATA", &PS::ignore_health_feature_ata, "Ignore the ATA health feature set").Blank();
  t.Check("IGNORE_HEALTH_FEATURE_SCSI", &PS::ignore_health_feature_scsi, "Ignore the SCSI health feature set")
      .Blank();
  t.Check("IGNORE_HEALTH_FEATURE_NVME", &PS::ignore_health_feature_nvme, "Ignore the NVMe health feature set")
      .Blank();

  t.Section("[RECYCLER]", 28);
  t.Choice("RECYCLER_MODE", &PS::recycler_mode, "Recycler mode",
           Positions({"OFF", "Warn", "Auto-Fail all but NOT READY/RAID/SN", "Auto-Fail all but RAID/SN"}));
  t.Number("RECYCLER_GLIST", &PS::recycler_glist, "Reallocated sectors limit");
  t.Number("RECYCLER_POH", &PS::recycler_poh, "Power-on hours limit");

  t.Section("[PRE_ERASURE]", 28);
  t.Choice("ON_BIT_FAILURE", &PS::on_bit_failure, "On a failed system test",
           Positions({"Continue Quietly", "Warn Immediately", "Stop Testing and Popup Warning",
                      "Finish Testing & Popup Warning", "Finish Testing & Fail Everything (startup)",
                      "Stop Testing & Fail Everything (startup)"}));
  t.Text("FUNCTIONAL_GRADE", &PS::functional_grade, "Functional grade when passed").Cap(kShortCapacity);
  // Test switches are set to 0 before every read, so a test missing from the profile is OFF (code
  // 0), not left as before; Startup is 1 and Post-Erasure 2.
  t.Choice("REQUIRE_CONDITION_INPUT", &PS::require_condition_input, "System condition input", kTestCodes)
      .Flags(kTestSwitch);
  t.Choice("REQUIRE_KEYBOARD_TEST", &PS::require_keyboard_test, "Keyboard/pointer test", kTestCodes)
      .Flags(kTestSwitch);
  t.Choice("REQUIRE_DISPLAY_TEST", &PS::require_display_test, "Display/touch test", kTestCodes).Flags(kTestSwitch);
  t.Choice("RUN_WIFI_TEST", &PS::run_wifi_test, "Wireless test", kTestCodes).Flags(kTestSwitch);
  t.Text("WIFI_SSID", &PS::wifi_ssid, "Wireless network name").Cap(kShortCapacity);
  t.Text("WIFI_PW", &PS::wifi_pw, "Wireless network password").Cap(kShortCapacity);
  t.Choice("RUN_MDM_TEST", &PS::run_mdm_test, "MDM/Computrace test", kTestCodes).Flags(kTestSwitch);
  t.Choice("RUN_MEM_TEST", &PS::run_mem_test, "Memory test", kTestCodes).Flags(kTestSwitch);
  t.Number("MEM_TEST_DURATION", &PS::mem_test_duration, "Memory test minimum (s)");
  t.Choice("RUN_CPU_TEST", &PS::run_cpu_test, "CPU test", kTestCodes).Flags(kTestSwitch);
  t.Number("CPU_TEST_DURATION", &PS::cpu_test_duration, "CPU test duration (s)");
  t.Choice("CPU_TEST_STRESS", &PS::cpu_test_stress, "CPU test stress", Positions({"Highest", "High", "Moderate", "Low"}));
  t.Choice("RUN_USB_TEST", &PS::run_usb_test, "USB port test", kTestCodes).Flags(kTestSwitch);
  t.Choice("RUN_BATTERY_TEST", &PS::run_battery_test, "Battery health test", kTestCodes).Flags(kTestSwitch);
  // Same codes as the other tests, plus 3 for "During CPU Test".
  t.Choice("RUN_BATTERYDRAIN_TEST", &PS::run_batterydrain_test, "Battery drain test",
           Positions({"OFF", "Startup", "Post-Erasure", "During CPU Test"}))
      .Flags(kTestSwitch);
  t.Choice("RUN_WEBCAM_TEST", &PS::run_webcam_test, "Webcam test", kTestCodes).Column(27).Flags(kTestSwitch);
  t.Choice("RUN_SPEAKER_TEST", &PS::run_speaker_test, "Speaker test", kTestCodes).Column(27).Flags(kTestSwitch);
  t.Choice("RUN_MICROPHONE_TEST", &PS::run_microphone_test, "Microphone test", kTestCodes)
      .Column(27)
      .Flags(kTestSwitch);
  t.Choice("RUN_EXTERNAL_TEST1", &PS::run_external_test1, "External test 1", kTestCodes).Flags(kTestSwitch);
  t.Choice("RUN_EXTERNAL_TEST2", &PS::run_external_test2, "External test 2", kTestCodes).Flags(kTestSwitch);
  t.Choice("RUN_EXTERNAL_TEST3", &PS::run_external_test3, "External test 3", kTestCodes).Flags(kTestSwitch);
  t.Choice("RUN_EXTERNAL_TEST4", &PS::run_external_test4, "External test 4", kTestCodes).Flags(kTestSwitch);
  t.Choice("RUN_EXTERNAL_TEST5", &PS::run_external_test5, "External test 5", kTestCodes).Flags(kTestSwitch);
  t.Number("BATTERYDRAIN_MINUTES", &PS::batterydrain_minutes, "Battery drain minutes");
  t.Number("BATTERYDRAIN_PERCENT", &PS::batterydrain_percent, "Battery drain acceptable loss (%)");
  t.Choice("RUN_PRICE_CHECK", &PS::run_price_check, "Price check", kTestCodes).Flags(kTestSwitch);
  t.Number("PRICE_CHECK_MINVALUE", &PS::price_check_minvalue, "Price check minimum");
  t.Number("PRICE_CHECK_DEFAULTVALUE", &PS::price_check_defaultvalue, "Price check default value");
  t.Check("PRICE_CHECK_CONFIRM", &PS::price_check_confirm, "Confirm or adjust the price");
  t.Number("SYSTEM_CONDITION_CUTLINE", &PS::system_condition_cutline, "Condition cut line")
      .Lookup("SYSTEM_CONDITION_CUTLINE    ");
  t.Text("EXTERNAL_TEST1_NAME", &PS::external_test1_name, "External test 1 name").Cap(kTestNameCapacity).Preset("");
  t.Text("EXTERNAL_TEST2_NAME", &PS::external_test2_name, "External test 2 name").Cap(kTestNameCapacity).Preset("");
  t.Text("EXTERNAL_TEST3_NAME", &PS::external_test3_name, "External test 3 name").Cap(kTestNameCapacity).Preset("");
  t.Text("EXTERNAL_TEST4_NAME", &PS::external_test4_name, "External test 4 name").Cap(kTestNameCapacity).Preset("");
  t.Text("EXTERNAL_TEST5_NAME", &PS::external_test5_name, "External test 5 name").Cap(kTestNameCapacity).Preset("");
  t.Number("BATTERY_PASS_THRESHHOLD", &PS::battery_pass_threshhold, "Battery health pass threshold (%)");
  t.Check("PRE_CHECK_HEALTH", &PS::pre_check_health, "Health and grading before erasure").Reset("0");
  t.Check("USE_PREPROCESS_SCRIPT", &PS::use_preprocess_script, "Run a script before a drive starts")
      .Blank()
      .Reset("0");
  t.Text("PRE_PROCESS_SCRIPT", &PS::pre_process_script, "Pre-process script").Reset("");
  t.Check("PROMPT_IF_NOT_AHCI", &PS::prompt_if_not_ahci, "Check for AHCI mode");
  t.Choice("CONFIRM_SYSTEM_INFO", &PS::confirm_system_info, "Confirm system information",
           Positions({"Never", "Always", "Confirm on Error"}));
  // The load sets this to 0, "Legacy", before every read.
  t.Choice("PREVALIDATE_BANDWIDTH_LOGIC", &PS::prevalidate_bandwidth_logic, "Write/WriteSame logic",
           Positions({"Legacy (WriteSame if greater than Min Speed)", "Simple Bandwidth (Writes if enough bandwidth)",
                      "WriteSame preferred", "Writes preferred"}));
  t.Check("PREVALIDATE_INTERNAL_OPT", &PS::prevalidate_internal_opt, "Internal port optimisation");
  t.Choice("EJECT_OPTICAL_MEDIA", &PS::eject_optical_media, "Optical media",
           Positions({"OFF", "Eject Media", "Always Eject"}));
  t.Check("GATHER_OWNERSHIP_INFO", &PS::gather_ownership_info, "Gather ownership information");

  t.Section("[NIST_ERASURE]", 31);
  t.Number("PURGE_CRYPTO_PRIORITY", &PS::purge_crypto_priority, "Cryptographic method priority");
  t.Choice("PURGE_UNSUPPORTED_ACTION", &PS::purge_unsupported_action, "Primary method not supported",
           Positions({"Fallback", "Abort", "Fail"}));
  t.Choice("PURGE_FAIL_ACTION", &PS::purge_fail_action, "Primary method failed",
           Positions({"Fail", "Fallback (OP/Vfy)", "Fallback (OP only)"}));
  t.Check("PURGE_ZERO_RANDOM_DATA", &PS::purge_zero_random_data, "Overwrite remaining random data");
  t.Check("PURGE_SECURE_ERASE_ENH_ALLOWED", &PS::purge_secure_erase_enh_allowed, "Enhanced secure erase in purge");
  t.Check("PURGE_OVERWRITE_ALLOWED", &PS::purge_overwrite_allowed, "Overwrite in purge");
  t.Check("CLEAR_USE_3X_OVERWRITE", &PS::clear_use_3x_overwrite, "Clear by three overwrite passes");
  t.Choice("CLEAR_WRITE_POLICY", &PS::clear_write_policy, "Clear write passes",
           Positions({"1x HDD/SSD", "3x HDD/SSD", "5x HDD/SSD", "7x HDD/SSD", "1x HDD/3x SSD", "1x HDD/5x SSD",
                      "1x HDD/7x SSD", "Fail HDD/SSD", "1x HDD/Fail SSD", "3x HDD/Fail SSD", "Fail HDD/1x SSD",
                      "Fail HDD/3x SSD"}));
  t.Choice("CLEAR_SCSI_FORMAT_ALLOWED", &PS::clear_scsi_format_allowed, "SCSI format in clear",
           Positions({"OFF", "SSD Only", "ON"}));
  t.Check("CLEAR_ATA_SECURE_ERASE_ALLOWED", &PS::clear_ata_secure_erase_allowed, "ATA secure erase in clear");
  t.Check("NVME_FORMAT_ALLOWED", &PS::nvme_format_allowed, "NVMe format allowed");

  t.Section("[POST_ERASURE]", 28);
  t.Check("3RD_PARTY_SAVELOG", &PS::third_party_savelog, "Separate verification log");
  t.Choice("3RD_PARTY_SUPERVISOR", &PS::third_party_supervisor, "Independent verification errors",
           Positions({"Log Only", "Warn of 3rd Party errors", "Rerun 3rd Party verification",
                      "Discard 3rd Party errors"}));
  // Codes are the percentages themselves. An older 3RD_PARTY_VERIFY_RATE, when present, takes
  // precedence and is converted by 100/n: 5 becomes 20, matching "20%".
  t.Choice("3RD_PARTY_TARGET_RATE", &PS::third_party_target_rate, "Drives given to independent verification",
           {{"0%", 0}, {"100%", 100}, {"20%", 20}, {"10%", 10}, {"5%", 5}, {"1%", 1}});
  t.Check("TURN_ON_PUIS", &PS::turn_on_puis, "Power-up in standby after erasure");
  t.Choice("OVERRIDE_COPY_PROMPT", &PS::override_copy_prompt, "Final copy to override and backup folders",
           Positions({"OFF", "Always Report Status", "Warn on Errors Only"}));
  t.Choice("SHUTDOWN_ON_COMPLETION", &PS::shutdown_on_completion, "On completion",
           Positions({"OFF", "SHUTDOWN", "REBOOT", "PROMPT (Shutdown)", "PROMPT (Reboot)"}))
      .Reset("0");
  t.Check("WRITE_STAMP_ON_COMPLETION", &PS::write_stamp_on_completion, "Write a stamp onto the drive").Reset("0");
  t.Text("STAMP_TAG", &PS::stamp_tag, "Stamp user tag").Reset("");
  t.Text("STAMP_BLOCK", &PS::stamp_block, "Stamp block (hex or LAST)").Reset("");
  t.Check("POST_CHECK_HEALTH", &PS::post_check_health, "Health and grading after erasure").Reset("0");
  t.Check("USE_POST_PROCESS_SCRIPT", &PS::use_post_process_script, "Run a script when a drive completes")
      .Blank()
      .Reset("0");
  t.Text("POST_PROCESS_SCRIPT", &PS::post_process_script, "Post-process script").Reset("");
  t.Check("POST_PROCESS_REFORMAT", &PS::post_process_reformat, "Repartition and format the drive");
  t.Check("POST_PROCESS_FW", &PS::post_process_fw, "Apply firmware");
  t.Text("POST_PROCESS_FW_FOLDER", &PS::post_process_fw_folder, "Firmware folder").Preset("Firmware");
  t.Check("POST_REIMAGE", &PS::post_reimage, "Re-image the system").Reset("0");
  t.Choice("POST_BIOSCHANGE", &PS::post_bioschange, "Modify BIOS settings",
           Positions({"OFF", "Configure/Leave Info", "Configure/Clear Info"}));
  t.Int("POST_SYSHEALTH", &PS::post_syshealth).Flags(kReadOnly);
  t.Check("IMAGING_NO_ERASURE", &PS::imaging_no_erasure, "Re-image without erasure").Reset("0");
  t.Text("IMAGING_WIM_FILE", &PS::imaging_wim_file, "Image file").Reset("");
  t.Text("IMAGING_SCRIPT_FILE", &PS::imaging_script_file, "Imaging script").Reset("");
  t.Check("EXIT_ON_COMPLETION", &PS::exit_on_completion, "Exit the client program").Reset("0");
  t.Choice("REPORT_ON_COMPLETION", &PS::report_on_completion, "Automatic report",
           Positions({"OFF", "Generate", "Generate and Print", "Generate and Display"}))
      .Reset("0");
  t.Text("AUTOGENERATE_TEMPLATE", &PS::autogenerate_template, "Automatic report template");
  // Must come before the AUTOGENERATE_REPORT_ row: the reader uses the count already read to know
  // how many entries to read, clamped to 0 through kMaxAutoReports.
  t.Add("AUTOGENERATE_REPORT_TYPES", K::kInt, &PS::autogenerate_report_types, "Automatic report formats",
        F::kMulti);
  // No member: KeyValueText gives empty text for it, and both writer and reader expand it into
  // AUTOGENERATE_REPORT_0, AUTOGENERATE_REPORT_1 and so on, as many as the clamped count.
  t.Add("AUTOGENERATE_REPORT_", K::kReportList, std::monostate{}, nullptr, F::kNone).Column(29);

  t.Section("[SWITCH_ERASURE]", 23);
  t.Check("CISCO_BACKUP_IOS", &PS::cisco_backup_ios, "Back up the switch IOS");
  t.Check("CISCO_RESTORE_IOS", &PS::cisco_restore_ios, "Restore the switch IOS");
  t.Check("CISCO_FORCE_CLEAR", &PS::cisco_force_clear, "Force clear");
  t.Check("RUN_PORT_DIAGNOSTICS", &PS::run_port_diagnostics, "Port diagnostics before erasure");
  // Written under [SWITCH_ERASURE]; when that section lacks it, the reader takes it from
  // [POST_ERASURE].
  t.Check("POST_PROCESS_POWERDOWN", &PS::post_process_powerdown, "Power the switch down after erasure");
  t.Choice("DEBUG_VERBOSITY", &PS::debug_verbosity, "Switch debug output",
           Positions({"Some Information", "Verbose Information"}));

  t.Section("[OTHER]", 27);
  t.Check("SWAP_APPLE_UUID", &PS::swap_apple_uuid, "Swap UUID and product name on Apple devices");

  t.Section("[DATABASE_ERP]", 28);
  // Each load copies USE_DATABASE and DATABASE_CONFIG_FILE into the server settings when the
  // server's DatabaseEnabled is still -1.
  t.Check("USE_DATABASE", &PS::use_database, "Database injection").Reset("0");
  t.Text("DATABASE_CONFIG_FILE", &PS::database_config_file, "Database profile").Reset("");
  t.Text("SYSTEMDB_SCRIPT", &PS::systemdb_script, "System start-up script").Reset("");
  t.Check("USE_SYSTEMDB_SCRIPT", &PS::use_systemdb_script, "Run the system start-up script").Blank().Reset("0");
  t.Text("SYSTEM_POST_DIAG_SCRIPT", &PS::system_post_diag_script, "Post-diagnostics script").Reset("");
  t.Check("USE_SYSTEM_POST_DIAG_SCRIPT", &PS::use_system_post_diag_script, "Run the post-diagnostics script")
      .Blank()
      .Reset("0");
  // Preset to 0, so a profile without the key reads as "System Serial Number".
  t.Choice("MAKOR_FILENAME_TYPE", &PS::makor_filename_type, "ERP XML file name",
           Positions({"System Serial Number", "Asset ID"}))
      .Preset("0");

  t.Section("[TEMPLATES]", 28);
  t.Text("REPORT_LAYOUT_TEMPLATE", &PS::report_layout_template, "Report layout template");
  t.Text("USER_FIELDS_TEMPLATE", &PS::user_fields_template, "User-field template");
  // Write-only rows: each save fills the templates through fill_current_templates before writing,
  // and the reader never reads them.
  t.Add("LABEL_TEMPLATE", K::kString, &PS::label_template, nullptr, F::kNone).Flags(kWriteOnly);
  t.Add("SYSTEM_LABEL_TEMPLATE", K::kString, &PS::system_label_template, nullptr, F::kNone).Flags(kWriteOnly);
  t.Add("QR_TEMPLATE", K::kString, &PS::qr_template, nullptr, F::kNone).Flags(kWriteOnly);
  t.Add("SYSTEM_QR_TEMPLATE", K::kString, &PS::system_qr_template, nullptr, F::kNone).Flags(kWriteOnly);
  t.Text("GRADEFILE_ATA", &PS::gradefile_ata, "ATA grade file").Reset("ATA_grade_SAMPLE.grd");
  t.Text("GRADEFILE_SCSI", &PS::gradefile_scsi, "SCSI grade file").Reset("SCSI_grade_SAMPLE.grd");
  t.Text("GRADEFILE_NVME", &PS::gradefile_nvme, "NVMe grade file").Reset("NVME_grade_SAMPLE.grd");
  // Preset, so a profile without the key reads as "Rules.ini"; the verify rule file likewise reads
  // as "VerifyRules.ini".
  t.Text("RULES_FILTER_FILE", &PS::rules_filter_file, "Rule filter file").Preset("Rules.ini");
  t.Text("RULES_VERIFY_FILE", &PS::rules_verify_file, "Verification rule file").Preset("VerifyRules.ini");
  t.Text("SYSTEM_CONDITION_FILE", &PS::system_condition_file, "System condition file").Preset("");

  t.Section("[DEVICE_DISCOVERY]", 28);
  // Codes are explicit and include negatives, so list order is not code order: "Write + Read, no
  // WSame" is stored as -1.
  t.Choice("OPCODE_PROBE", &PS::opcode_probe, "Opcode probe",
           {{"OFF", 0},
            {"ON", 1},
            {"ON w/ ATA WriteSame", 2},
            {"Write + Read, no WSame", -1},
            {"Write + Read + WSame", -2},
            {"Read + WSame, no Write", -3}});
  t.Number("MAX_XFER_K", &PS::max_xfer_k, "Maximum transfer size (KB)");
  t.Number("EXTRA_SPINUP_TIME", &PS::extra_spinup_time, "Extra spin-up time (s)");
  t.Check("USE_LONGSN", &PS::use_longsn, "Use the long serial number");
  t.Choice("BUSSCAN_MODE_FEATURES", &PS::busscan_mode_features, "Bus scan mode",
           Positions({"Skip Test Unit Ready", "Normal Busscan operation", "Feature mode 2"}));
  t.Check("BUSSCAN_SKIP_VOLUMES", &PS::busscan_skip_volumes, "Skip volumes during the bus scan");
  t.Check("BUSSCAN_PHY_INFO", &PS::busscan_phy_info, "PHY information during the bus scan");
  t.Check("FORCE_SCSI_ONLY", &PS::force_scsi_only, "SCSI commands only");
  t.Check("FORCE_ATA_ONLY", &PS::force_ata_only, "ATA commands only");
  t.Check("IGNORE_UNITSN_PAGE", &PS::ignore_unitsn_page, "Ignore the unit serial number page");
  t.Choice("SUPPORT_CCISS", &PS::support_cciss, "HP CISS physical devices", kPhysical);
  // List order is not code order: "JBOD", second in the list, is stored as 4.
  t.Choice("SUPPORT_MEGA_RAID", &PS::support_mega_raid, "LSI MegaRAID physical devices",
           {{"LUN access only", 0}, {"JBOD", 4}, {"HYBRID (Preferred)", 3}, {"FAST PHYSICAL", 2}, {"SLOW PHYSICAL", 1}});
  t.Check("BREAK_MEGARAID", &PS::break_megaraid, "Break RAID on start-up");
  t.Check("SUPPORT_ENCLOSURE_SERVICES", &PS::support_enclosure_services, "Enclosure services");
  t.Check("ENCLOSURE_HEARTBEAT", &PS::enclosure_heartbeat, "Enclosure heartbeat");
  t.Check("DUPLICATE_SN_CHECK", &PS::duplicate_sn_check, "Check for duplicate serial numbers");
  t.Check("CREATE_PARTITION_DISKS", &PS::create_partition_disks, "Create partition disks").Blank();
  t.Check("IGNORE_SE_STATUS", &PS::ignore_se_status, "Ignore secure erase status").Blank();
  t.Check("DO_PUIS_DISABLE", &PS::do_puis_disable, "Disable power-up in standby").Blank();
  t.Check("ERROR_CMD_LOGGING", &PS::error_cmd_logging, "Log failing commands").Blank();
  t.Check("AUTOCLEAN_ALL_PARTITIONS", &PS::autoclean_all_partitions, "Clean all partitions").Blank();
  t.Choice("FORMAT_RESIZE_FLAG", &PS::format_resize_flag, "Reformat SCSI block size",
           Positions({"OFF", "Resize on Writes", "Resize Always"}))
      .Blank();

  t.Section("[ADVANCED]", 27);
  t.Choice("MESSAGEBOX_DEBUGGING", &PS::messagebox_debugging, "Stop with a message box at",
           Positions({"OFF", "Startup", "Busprobe: Top Level", "Busprobe: Inquiry/Capacity", "Busprobe: Opcode Query",
                      "Busprobe: Max Transfer", "Erasure: Start", "Erasure", "Erasure: End", "Wrapup"}))
      .Column(28)
      .Blank();
  // One choice of the panel sets both DRIVE_FLUSH_CACHE and DRIVE_TRIM; its codes are the
  // positions of the pairs (see the panel).
  t.Choice("DRIVE_FLUSH_CACHE", &PS::drive_flush_cache, "Cache flush and trim",
           Positions({"NO Cache Flush and NO Trim", "Cache Flush and Trim", "Cache Flush only", "Trim only"}));
  t.Int("DRIVE_TRIM", &PS::drive_trim);
  t.Choice("DRIVE_CACHE_WRITE", &PS::drive_cache_write, "Drive write cache", kDriveCache);
  t.Choice("DRIVE_CACHE_READ", &PS::drive_cache_read, "Drive read cache", kDriveCache);
  t.Choice("DRIVE_AUTO_REALLOCATION", &PS::drive_auto_reallocation, "Drive automatic reallocation", kDriveCache);
  t.Check("DISABLE_OVERRIDE", &PS::disable_override, "Disable the override folder after the bus probe").Blank();
  // Codes equal the shown numbers, 0 for OFF.
  t.Choice("SYSTEM_DATA_UPLOAD", &PS::system_data_upload, "System data upload interval",
           {{"OFF", 0}, {"30", 30}, {"60", 60}, {"90", 90}, {"120", 120}, {"150", 150}, {"180", 180}, {"210", 210}})
      .Blank();
  t.Choice("WRITE_AFTER_PURGE_LEVEL", &PS::write_after_purge_level, "Write after purge",
           Positions({"OFF", "WAP - Unknown Data/Media Error", "WAP - Read Media Error"}))
      .Blank();

  // The reader skips this section while the server has a label printer of its own.
  t.Section("[PRINTER]", 28);
  t.Text("LABEL", &PS::label_printer, "Label printer");
  t.Text("PAGE", &PS::page_printer, "Page printer");
  return t.keys;
}

// Base 10 through strtoll: leading blanks and trailing text are accepted ("12abc" gives 12); no
// digits at all, or a value beyond long long (ERANGE), fails. errno is cleared first because
// strtoll sets it only on error.
template <typename Int>
bool ScanWhole(const std::string& text, Int& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(begin, &end, 10);
  if (end == begin || errno != 0) return false;
  out = static_cast<Int>(v);
  return true;
}

}  // namespace

// Built on the first call and never changed, so references and pointers into it, such as those
// FindProfileKey returns, stay valid.
const std::vector<ProfileKey>& ProfileKeys() {
  static const std::vector<ProfileKey> keys = BuildTable();
  return keys;
}

// A key held by two rows, such as RECYCLER_MODE, resolves to the row Written() accepts, or else to
// the first one in table order; an unknown key gives null.
const ProfileKey* FindProfileKey(const std::string& key) {
  const ProfileKey* found = nullptr;
  for (const ProfileKey& row : ProfileKeys()) {
    if (row.key != key) continue;
    if (row.Written()) return &row;
    if (found == nullptr) found = &row;
  }
  return found;
}

// The same order as the table, and so as the writer's output.
const std::vector<std::string>& ProfileWriteSections() {
  static const std::vector<std::string> sections = {
      "[COMMENT]",       "[DEVICE_LIST]", "[LOG]",          "[STRINGTWEAKS]",  "[INTERFACE]",
      "[ERASURE]",       "[COMPATIBILITY]", "[RECYCLER]",   "[PRE_ERASURE]",   "[NIST_ERASURE]",
      "[POST_ERASURE]",  "[SWITCH_ERASURE]", "[OTHER]",     "[DATABASE_ERP]",  "[TEMPLATES]",
      "[DEVICE_DISCOVERY]", "[ADVANCED]",  "[PRINTER]"};
  return sections;
}

// The reader's order, unlike the writer's: [INTERFACE] comes before [RECYCLER] and [STRINGTWEAKS]
// comes late. A section added to the table but not to this list is never read.
const std::vector<std::string>& ProfileReadSections() {
  static const std::vector<std::string> sections = {
      "[COMMENT]",      "[DEVICE_LIST]",  "[LOG]",           "[INTERFACE]", "[COMPATIBILITY]",
      "[RECYCLER]",     "[DATABASE_ERP]", "[ERASURE]",       "[PRE_ERASURE]", "[NIST_ERASURE]",
      "[POST_ERASURE]", "[SWITCH_ERASURE]", "[OTHER]",       "[TEMPLATES]", "[PRINTER]",
      "[DEVICE_DISCOVERY]", "[STRINGTWEAKS]", "[ADVANCED]"};
  return sections;
}

// A double is printed with six decimals (0.25 gives "0.250000"); a row with no member gives empty
// text.
std::string KeyValueText(const ProductSettings& s, const ProfileKey& row) {
  if (auto m = std::get_if<int PS::*>(&row.member)) return FormatText("%d", s.**m);
  if (auto m = std::get_if<uint64_t PS::*>(&row.member)) {
    return FormatText("%llu", static_cast<unsigned long long>(s.**m));
  }
  if (auto m = std::get_if<double PS::*>(&row.member)) return FormatText("%f", s.**m);
  if (auto m = std::get_if<std::string PS::*>(&row.member)) return s.**m;
  return {};
}

// On false the member is left unchanged.
bool SetKeyValueText(ProductSettings& s, const ProfileKey& row, const std::string& text) {
  if (auto m = std::get_if<int PS::*>(&row.member)) {
    long long v = 0;
    // Outside int range is refused: "3000000000" returns false.
    if (!ScanWhole(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    s.**m = static_cast<int>(v);
    return true;
  }
  if (auto m = std::get_if<uint64_t PS::*>(&row.member)) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(begin, &end, 10);
    // strtoull accepts "-1" and wraps it to the largest value, so any text holding "-" is refused.
    if (end == begin || errno != 0 || text.find('-') != std::string::npos) return false;
    s.**m = v;
    return true;
  }
  if (auto m = std::get_if<double PS::*>(&row.member)) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // Only text with no number at all is refused; trailing text after the number is ignored.
    double v = std::strtod(begin, &end);
    if (end == begin) return false;
    s.**m = v;
    return true;
  }
  if (auto m = std::get_if<std::string PS::*>(&row.member)) {
    // Too long text is cut to the row's capacity: 70 characters with a capacity of 64 keep the
    // first 64.
    s.**m = text.size() > row.capacity ? text.substr(0, row.capacity) : text;
    return true;
  }
  return false;
}

// Seven format names in a fixed order.
const std::vector<std::string>& AutoReportFormats() {
  static const std::vector<std::string> formats = {"PDF (Secure)",        "HTML File", "XML Database Export",
                                                   "XML ERP Export",      "Text File", "CSV File",
                                                   "CSV Database Export"};
  return formats;
}
