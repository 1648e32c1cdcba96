// The client profile record: the value of every key of a client profile file (the ".pxe"
// files and "mervox.ini" that the erasure clients read), plus the erasure sequences and the
// two secure flags worked out at load. Member defaults are the values in force at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One step of an erasure sequence: a secure-operation code and an activation code.
struct EraseStep {
  int method = 0;  // 0: no operation (ends the sequence)
  int active = 0;  // 0 OFF, 1 ON, 2 SSD Only, 3 HDD Only
};

// Each sequence has room for ten steps. The first step with method 0 ends it, so later steps are
// not part of the sequence.
constexpr int kMaxSequenceSteps = 10;

struct EraseSequence {
  // Steps start as method 0 and active 0, so a default-built sequence is empty from its first
  // step. The steps are held by value, so copying a ProductSettings copies all three sequences.
  EraseStep steps[kMaxSequenceSteps];
};

// Capacities of the fixed text fields, as the clients size them.
constexpr size_t kPathCapacity = 259;
// FormatLocalClientINI cuts each quoted value it writes to kPathCapacity characters after
// IniSafeString.
constexpr size_t kCommentCapacity = 255;
constexpr size_t kMethodCapacity = 63;
constexpr size_t kTestNameCapacity = 63;
constexpr size_t kShortCapacity = 31;

// Most automatic report formats a profile can name.
constexpr int kMaxAutoReports = 10;

// Holds one member per profile key, grouped under comments that name each key's INI section; the
// three sequences and the two secure flags at the end are worked out rather than read as keys.
// ResetProductDefaults rewrites only the members whose keys have reset text, so every other member
// keeps the value it had.
struct ProductSettings {
  // [COMMENT]
  int ini_version = 1;
  std::string comment1 = "N/A";
  std::string comment2 = "N/A";
  std::string profile;

  // [DEVICE_LIST]
  int legacy_colors = 1;
  int tid = 1;
  int full_tid = 1;
  int file_mapping = 0;
  int full_file_mapping = 0;
  int mfg = 0;
  int model = 1;
  int coderev = 0;
  int capacity = 0;
  int sn = 1;
  int log = 0;
  int full_log_path = 0;
  int speed = 0;
  int time = 0;
  int location1 = 0;
  int location2 = 0;
  int glist = 0;
  int power_on_hours = 0;
  int health = 0;
  int flex1 = 0;
  int flex2 = 0;
  int flex3 = 0;
  int flex4 = 0;
  int user1 = 0;
  int user2 = 0;
  int user3 = 0;
  int user4 = 0;
  int sort_by_phy = 0;
  int unlock_system_disks = 0;
  int show_usb = 0;
  int show_partitioned_disks = 0;  // read, never written

  // [LOG]
  int testrun_info = 0;
  int canned_info = 0;
  int cdb = 0;
  int error_description = 0;
  int sense_data = 0;
  int sn_logname = 0;
  int prefix_timestamp = 0;
  int clear_log_on_start = 0;
  int parse_existing_log = 1;
  int parse_existing_days = 60;
  int debug_to_override_always = 0;

  // [STRINGTWEAKS]
  int physical_size_units = 0;
  int capacity_space = 0;
  int no_fractional_capacity = 0;
  int fractional_capacity_storage = 0;
  int no_connection_speed = 0;
  int no_mfg_in_model = 0;
  int simple_model = 0;
  int memory_serial_numbers = 1;
  int best_guess = 1;

  // [INTERFACE]
  int restart_crashed_processes = 1;
  std::string default_log_folder = "logs\\<YEAR>\\<MONTH_STR>";
  std::string report_folder = "Reports\\<YEAR>\\<MONTH_STR>";
  std::string report_filename = "<YEARMON>_<DOCID>";
  std::string report_filename_onepage = "<YEARMON>_<DOCID>";
  int use_custom_label = 0;
  int use_custom_system_label = 0;
  int label_num = 0;
  int system_label_num = 0;
  int select_on_startup = 0;
  int erase_on_startup = 0;
  int erase_on_discovery = 0;
  int enumerate_pci_devices = 1;
  int sysid_type = 1;
  int stop_restart_rescan = 0;
  int delete_logs_after_archive = 0;
  int taskmaster_restart = 0;
  int db_before_report = 0;
  int discard_missing_battery = 0;
  int backup_relative_to_hb = 0;
  std::string backup_log_folder;
  std::string backup_log_folder2;
  std::string backup_report_folder;
  std::string backup_report_folder2;
  std::string archive_folder = "Archives";
  std::string archive_name = "Archive_<SYSID>__<YEAR><MONTH><DAY>__<TYPE>";
  int default_report_sort = 0;
  int default_report_status = 0;
  int default_report_type = 0;
  int generate_system_info = 1;
  int physical_interface_active = 0;
  int erasure_verify_mode = 0;
  int mervox_device_mode = 0;
  int erasure_station = 0;
  std::string http_api_server_address;

  // [ERASURE]
  std::string primary_erasure_method = "NIST 800-88 rev1 Purge";
  std::string fallback_erasure_method = "NIST 800-88 rev1 Clear";
  std::string kelvirant_method = "Verify Disk Fully";
  std::string switch_method = "NIST 800-88 rev1 Purge";
  std::string monitor_method = "Audit and Test";
  std::string default_rule;
  int treat_hybrid_as_ssd = 0;
  int secure_erase_enhanced = 0;
  int prevalidate_opcodes = 1;
  int detect_usable_capacity = 0;
  // Held as uint64_t so that sizes above the int range fit; the percentage beside it is a double.
  uint64_t detect_usable_size = 1000000000;
  double detect_usable_size_percent = 1.0;
  int verify_method = 0;
  int verify_value = 1000;
  int nist_csv_type = 0;
  int seed_and_verify = 0;
  int writesame_minspeed_mbs = 60;
  int abort_after_secure = 0;
  std::string min_speed_action = "Ignore";  // MIN_SPEED_ACTION: action word ...
  double min_speed = 0.0;                   // ... and speed in MB/s
  int log_block_data = 0;
  int ata_hpa_dco_resizing = 0;
  int nonrepeating_random = 0;
  int format_blocksize = 520;
  int erase_force_random_fill = 0;
  int diskerase_on_override = 0;
  int departition_timeout = 60;
  int remove_scsi_writeprotect = 0;

  // [COMPATIBILITY]
  int ignore_health_feature_ata = 0;
  int ignore_health_feature_scsi = 0;
  int ignore_health_feature_nvme = 0;

  // [RECYCLER]
  int recycler_mode = 0;
  int recycler_glist = 1000;
  int recycler_poh = 85000;

  // [PRE_ERASURE]
  int on_bit_failure = 1;
  std::string functional_grade = "F3";
  int require_condition_input = 0;
  int require_keyboard_test = 0;
  int require_display_test = 0;
  int run_wifi_test = 0;
  std::string wifi_ssid;
  std::string wifi_pw;
  int run_mdm_test = 0;
  int run_mem_test = 0;
  int mem_test_duration = 45;
  int run_cpu_test = 0;
  int cpu_test_duration = 40;
  int cpu_test_stress = 1;
  int run_usb_test = 0;
  int run_battery_test = 0;
  int run_batterydrain_test = 0;
  int run_webcam_test = 0;
  int run_speaker_test = 0;
  int run_microphone_test = 0;
  int run_external_test1 = 0;
  int run_external_test2 = 0;
  int run_external_test3 = 0;
  int run_external_test4 = 0;
  int run_external_test5 = 0;
  int batterydrain_minutes = 5;
  int batterydrain_percent = 2;
  int run_price_check = 0;
  int price_check_minvalue = 150;
  int price_check_defaultvalue = 500;
  int price_check_confirm = 1;
  int system_condition_cutline = 0;
  std::string external_test1_name;
  std::string external_test2_name;
  std::string external_test3_name;
  std::string external_test4_name;
  std::string external_test5_name;
  int battery_pass_threshhold = 80;
  int pre_check_health = 0;
  int use_preprocess_script = 0;
  std::string pre_process_script;
  int prompt_if_not_ahci = 1;
  int confirm_system_info = 2;
  int prevalidate_bandwidth_logic = 0;
  int prevalidate_internal_opt = 1;
  int eject_optical_media = 1;
  int gather_ownership_info = 0;

  // [NIST_ERASURE]
  int purge_crypto_priority = 2;
  int purge_unsupported_action = 0;
  int purge_fail_action = 1;
  int purge_zero_random_data = 0;
  int purge_secure_erase_enh_allowed = 0;
  int purge_overwrite_allowed = 0;
  int clear_use_3x_overwrite = 1;
  int clear_write_policy = 0;
  int clear_scsi_format_allowed = 1;
  int clear_ata_secure_erase_allowed = 1;
  int nvme_format_allowed = 1;

  // [POST_ERASURE]
  int third_party_savelog = 0;
  int third_party_supervisor = 0;
  int third_party_target_rate = 0;
  int turn_on_puis = 0;
  int override_copy_prompt = 1;
  int shutdown_on_completion = 0;
  int write_stamp_on_completion = 0;
  std::string stamp_tag;
  std::string stamp_block;
  int post_check_health = 0;
  int use_post_process_script = 0;
  std::string post_process_script;
  int post_process_reformat = 0;
  int post_process_fw = 0;
  std::string post_process_fw_folder = "Firmware";
  int post_reimage = 0;
  int post_bioschange = 0;
  int post_syshealth = 0;  // read, never written
  int imaging_no_erasure = 0;
  std::string imaging_wim_file;
  std::string imaging_script_file;
  int exit_on_completion = 0;
  int report_on_completion = 0;
  std::string autogenerate_template;
  int autogenerate_report_types = 0;
  // Ten slots (kMaxAutoReports), each holding one report format name; they start empty.
  std::string autogenerate_report[kMaxAutoReports];

  // [SWITCH_ERASURE]
  int cisco_backup_ios = 1;
  int cisco_restore_ios = 1;
  int cisco_force_clear = 0;
  int run_port_diagnostics = 0;
  int post_process_powerdown = 0;
  int debug_verbosity = 0;

  // [OTHER]
  int swap_apple_uuid = 0;

  // [DATABASE_ERP]
  int use_database = 0;
  std::string database_config_file;
  std::string systemdb_script;
  int use_systemdb_script = 0;
  std::string system_post_diag_script;
  int use_system_post_diag_script = 0;
  int makor_filename_type = 0;

  // [TEMPLATES]
  std::string report_layout_template;
  std::string user_fields_template;
  std::string label_template;         // written only: the server's current templates
  std::string system_label_template;  // written only
  std::string qr_template;            // written only
  std::string system_qr_template;     // written only
  // Grade-file names carry their ".grd" ending, the same form the GRADEFILE_ option lists offer
  // after ".grd" is appended to listed names.
  std::string gradefile_ata = "ATA_grade_SAMPLE.grd";
  std::string gradefile_scsi = "SCSI_grade_SAMPLE.grd";
  std::string gradefile_nvme = "NVME_grade_SAMPLE.grd";
  // Both rule file names are taken within RulesFolder(). ApplyMethodRules logs and ignores a name
  // that resolves outside it, and leaves that list not present.
  std::string rules_filter_file = "Rules.ini";
  std::string rules_verify_file = "VerifyRules.ini";
  std::string system_condition_file;

  // [DEVICE_DISCOVERY]
  int opcode_probe = 1;
  int max_xfer_k = 256;
  int extra_spinup_time = 0;
  int use_longsn = 1;
  int busscan_mode_features = 1;
  int busscan_skip_volumes = 0;
  int busscan_phy_info = 0;
  int force_scsi_only = 0;
  int force_ata_only = 0;
  int ignore_unitsn_page = 0;
  int support_cciss = 0;
  int support_mega_raid = 0;
  int break_megaraid = 1;
  int support_enclosure_services = 0;
  int enclosure_heartbeat = 1;
  int duplicate_sn_check = 1;
  int create_partition_disks = 0;
  int ignore_se_status = 0;
  int do_puis_disable = 0;
  int error_cmd_logging = 0;
  int autoclean_all_partitions = 0;
  int format_resize_flag = 0;

  // [ADVANCED]
  int messagebox_debugging = 0;
  int drive_flush_cache = 0;
  int drive_trim = 0;
  int drive_cache_write = 1;
  int drive_cache_read = 1;
  int drive_auto_reallocation = 1;
  int disable_override = 0;
  int system_data_upload = 0;
  int write_after_purge_level = 2;

  // [PRINTER]
  std::string label_printer;
  std::string page_printer;

  // [FILTER_PURGE], [FILTER_CLEAR], [FILTER_GENERAL]
  EraseSequence purge;
  EraseSequence clear;
  EraseSequence general;

  // Whether the primary and the fallback method name a secure wipe method (set at load).
  bool primary_secure = false;
  bool fallback_secure = false;
};

// The values the panel applies before it loads a chosen profile: device-list flags,
// start-up, label, database, stamp, health, script, imaging and completion values, and the
// default method and grade-file names.
void ResetProductDefaults(ProductSettings& settings);
