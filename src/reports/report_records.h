// The in-memory report model: one record per processed system and one per device log.
// Text fields hold at most their width minus one characters (widths count the terminator,
// as the stored formats do); longer values are cut where they are read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct report_system_struct;

constexpr int kMaxDeviceNotes = 25;
constexpr int kMaxSmartRows = 48;
constexpr int kMaxDeviceUserFields = 12;
constexpr int kMaxComponents = 48;
constexpr int kMaxConditionEntries = 24;
constexpr int kMaxPictures = 6;

struct SmartRow {
  int attribute = 0;
  uint64_t raw = 0;
};

struct UserField {
  std::string name;   // 80 in device records, 104 in system records
  std::string value;  // 80 in device records, 160 in system records
  uint32_t type = 16;
};

struct PowerSupply {
  std::string serial;  // 64
  std::string part;    // 64
  std::string watts;   // 16
};

struct report_device_struct {
  bool uploaded = false, label_printed = false, system_label_printed = false;
  bool certified = false, modified = false;
  std::string log_path;                              // 260
  std::string system_info_file = "sysinfo_dummy.xml";  // 52
  int system_index = 0;
  report_system_struct* system = nullptr;
  double duration_hours = 0;
  std::string software_version;  // 64
  std::string erasure_plan;      // 64
  int plan_note = -1;
  std::string start_date, start_time, end_date, end_time;  // 12 each
  int64_t start_seconds = -1;  // local start time; -1 when the log's date does not parse
  int hw_type = 0;
  std::string manufacturer, model, serial, serial_alt;  // 64 each
  std::string wwn;                                      // 24
  std::string firmware;                                 // 24
  uint64_t max_lba = 0;
  std::string capacity;    // 30
  std::string block_size;  // 8
  std::string method;      // 128
  std::string rule;        // 52
  std::string result_text;  // 32: room for "Inspection Required (Modified)"
  int result_code = 0;      // 1 passed, 2 other, 0 unfinished
  std::string external_status;  // 64
  std::string stored_hash;      // 64
  std::string flex[4];          // 64 each
  std::string first_bad_lba = "N/A";  // 24
  std::string rpm, form_factor;       // 24 each
  std::string device_type;            // 32
  int ata_version = 0;
  std::string operator_name;                     // 64
  std::string glist_start = "N/A", glist_end = "N/A";  // 16 each
  int64_t power_on_hours = 0;
  int uncorrectable = 0;
  int ssd_life = 0;
  std::string health_score;  // 8
  std::string grade;         // 24
  int grade_index = 0;
  std::string grade_file;  // 128
  std::string system_name, location1, location2;  // 48 each
  std::string selfdiag_result;    // 48
  std::string selfdiag_duration;  // 16
  std::vector<SmartRow> smart;    // at most 48
  std::vector<UserField> user_fields;  // at most 12
  int user_field_count = 0;
  // The system group as the log states it.
  std::string bios_date, bios_version;  // 64 each
  std::string product_key;              // 30
  std::string sys_manufacturer, sys_model, sys_sku, sys_version, asset_id, chassis_type;  // 64
  std::string sys_serial, sys_memory;  // 48 each
  // Network equipment.
  std::string version_id, clei_code, boot_version, hardware_version, rom_version;  // 16 each
  std::string mb_assembly, mb_serial, mb_revision, model_revision;                // 16 each
  std::string top_assembly_pn, top_assembly_rev, hw_board_rev;                    // 16 each
  std::string sfp_pn, sfp_revision, sfp_serial;                                   // 16 each
  std::vector<PowerSupply> power_supplies;
  std::string asset_tag, service_tag;  // 32 each
  std::string port_config;             // 128
  int notes[kMaxDeviceNotes];
  std::string short_reason;  // 63
  double price_high = 0, price_low = 0, price_average = 0, price_auction = 0;

  report_device_struct() {
    for (int& n : notes) n = -1;
  }
};

struct Component {
  uint8_t type = 0;
  uint8_t quantity = 0;
  std::string description;     // 128
  std::string manufacturer;    // 64
  std::string model;           // 128
  std::string serial;          // 64
  std::string speed;           // 64
  std::string size;            // 64
  std::string cores;           // 32: cores of a processor, error correction of memory
  std::string form_factor;     // 64
  std::string type_text;       // 64
  double price_high = 0, price_low = 0, price_average = 0, price_auction = 0;  // processors and memory
};

struct Battery {
  std::string model, manufacturer, serial;  // 64 each
  std::string build_date;                   // 16
  std::string chemistry;                    // 12
  int health = 0;
  std::string grade;  // 16
  int max_charge = 0, capacity = 0;
  std::string discharge_percent, discharge_time, discharge_result;  // 16 each
};

struct ConditionEntry {
  std::string name, value;  // 256 each
};

struct ExternalTest {
  bool present = false;
  std::string name, result, details;
};

struct BurnInRow {
  std::string name, duty_cycle, result, operations, errors, last_error;
};

struct WifiInterface {
  std::string name, status;
};

struct TestingStatus {
  std::string functional_grade, cosmetic_grade;  // 32 each
  std::vector<ConditionEntry> condition;         // at most 24
  std::vector<std::string> pictures;             // at most 6, 260 each
  struct Result {
    bool present = false;
    std::string result, details;
  };
  Result keyboard, display, wifi, usb, burn_in, cpu, memory, battery_drain, price_check;
  Result storage, microphone, speaker, webcam, sensor, bluetooth;
  int keyboard_bad_keys = 0, keyboard_undetected_keys = 0;
  std::string display_color, touch_screen;
  int wifi_interface_count = 0;
  std::vector<WifiInterface> wifi_interfaces;
  int usb_failed = 0, usb_tested = 0;
  std::string usb_failed_ports, usb_summary;  // summary "%d passed / %d failed"
  std::vector<BurnInRow> burn_in_rows;
  std::string memory_tested;
  std::vector<ExternalTest> external_tests;
  std::string testing_hash;
};

struct report_system_struct {
  // Identity.
  std::string serial;    // 32: from the XML file name
  std::string xml_path;  // 260
  std::vector<report_device_struct*> devices;  // owned by the collection
  std::string result_text;  // 32: "PASSED", "FAILED", "Mixed" or "Unknown"
  std::string date_text;    // 12
  int64_t start_seconds = -1;
  // Processing information.
  std::string product, version, date, time;  // 32, 16, 16, 16
  std::string system_name, location1, location2, operator_name;  // 64 each
  std::vector<UserField> user_fields;
  int user_field_count = 0;
  // System information.
  std::string asset_id;  // 48
  std::string chassis_type, fallback_chassis_type;  // 32 each
  std::string manufacturer, product_name, description, sku, uuid, version_text;  // 64 each
  std::string serial_number;  // 48
  std::string mac_address;    // 64
  std::string memory;         // 48
  std::string memory_details, processor;  // 64 each
  std::string computrace, mdm_autopilot;  // 16 each
  std::string image, optical;             // 64 each
  std::string keyboard;                   // 48
  std::string video, webcam, mobile_data, wifi;  // 64 each
  std::string display_resolution, display_size, display_aspect, display_aspect_name;  // 16
  std::string display_color;    // 32
  std::string display_refresh;  // 8
  bool bluetooth = false, fingerprint = false, touchscreen = false, gps = false;
  std::string original_os, original_product_id, original_organization, original_user;  // 64
  std::string original_product_key;  // 32
  // Imaging.
  std::string image_file, image_script;  // 128 each
  // Prices.
  double price_high = 0, price_low = 0, price_average = 0, price_auction = 0;
  double mb_price_high = 0, mb_price_low = 0, mb_price_average = 0, mb_price_auction = 0;
  // Components and batteries.
  std::vector<Component> components;  // at most 48
  int processor_count = 0, memory_count = 0, component_count = 0;
  std::vector<Battery> batteries;
  TestingStatus testing;
};
