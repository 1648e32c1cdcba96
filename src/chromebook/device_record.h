// What a Chromebook or Mac run learns about the device: everything its posted tool outputs and
// the manual-test results fill in, kept in the slot until the run's logs are written.
// Texts are cut to their capacities (in characters) by whoever fills them.
#pragma once

#include <string>
#include <vector>

struct MemoryModule {
  std::string locator, type, speed, manufacturer, part_number, size;
  int size_mb = 0;
};

// One answered cosmetic-grading category.
struct ConditionAnswer {
  std::string name;
  int number = 0;      // grade number
  std::string text;    // value; several choices joined by " | " (255)
};

struct DeviceRecord {
  // identity
  std::string serial_number, service_tag, motherboard_serial, manufacturer;  // 32 each
  std::string model;          // 128
  std::string product_name;   // 64, the board codename as dmidecode gives it
  std::string sku;            // 64
  std::string asset_id;       // 48
  std::string region, activation_date;  // 32
  std::string chassis_type = "Chromebook";  // "Chromebook", "Chromebox", "Chromebase",
                                            // "Chromebook Convertible", "Chromebook Tablet"
  std::string enrolled;       // "Yes" / "No"
  std::string hardware_id;
  // operating system
  std::string os_release_name, os_build_number, os_build_type, os_device_type;
  std::string os_update_result, os_update_duration;  // "Update Successful"/"No Update Needed", "%02d:%02d"
  // processor
  std::string cpu_vendor, cpu_model_name /*128*/, cpu_family, cpu_model, cpu_stepping, cpu_speed,
      cpu_cache_size, cpu_cores, cpu_siblings, cpu_temperature;  // "%2.1lf °C"
  // BIOS
  std::string bios_vendor, bios_version, bios_release_date, bios_revision;
  // memory
  std::string memory_total;        // "%2.2lf GB" or "%d GB"
  std::string memory_test_amount;  // "%dK" for memtester
  std::string memory_test_share;   // "%d pcnt"
  std::vector<MemoryModule> memory_modules;
  // screen
  int keyboard_present = 0, touchscreen_present = 0, tablet_present = 0;
  // battery
  std::string battery_status, battery_present /* "YES"/"NO" */, battery_manufacturer,
      battery_model, battery_serial, battery_technology, battery_design_charge,
      battery_design_voltage, battery_full_charge, battery_voltage_now, battery_current_now,
      battery_capacity, battery_charge_now, battery_time_to_empty, battery_time_to_full;
  double battery_health = 0;   // percent; 0 with health_known false: "N/A"
  bool battery_health_known = false;
  std::string battery_start_charge, battery_end_charge;
  double battery_drain = 0;    // percent
  std::string battery_drain_result, battery_drain_duration;  // "PASS"/"FAIL"/"N/A", "%02d:%02d"
  std::string battery_location;  // a uevent file path or a power-supply folder
  bool battery_uevent_complete = false;
  std::string battery_health_result;  // "FAIL" once the readings count as no battery
  std::string battery_individual_next;  // the file named by the last "Individual" post
  // storage
  std::string storage_kind, storage_device, storage_manufacturer, storage_model,
      storage_serial, storage_firmware, storage_capacity, storage_logical_sector,
      storage_physical_sector, mmc_manufacturer_id, mmc_oem_id, mmc_date;
  int storage_power_on_hours = 0, storage_media_errors = 0;
  std::string storage_reallocated, storage_available_spare, storage_spare_threshold,
      storage_percent_used, storage_temperature;
  std::string storage_smart_text;  // 2048
  // diagnostics: "PASS", "FAIL", "NO_SUPPORT", "N/A", "Unsupported"
  std::string disk_read, nvme_self_test, nvme_wear_level, smart_check, cpu_stress, cpu_cache,
      prime_search, floating_point, urandom, accelerometer, gyroscope, magnetometer,
      gravity_sensor, bluetooth;
  std::string cpu_test_duration, memory_test_result, memory_test_duration;
  int bad_blocks = 0;
  std::string bad_block_result, bad_block_duration;
  bool diagnostic_tool = true;    // false after "no cros-health-tool"
  bool routine_list_seen = false; // a routine list arrived under "Getting Supported Tests"
  bool supports_disk_read = false, supports_nvme_self_test = false,
       supports_nvme_wear_level = false, supports_smart_check = false,
       supports_cpu_stress = false, supports_cpu_cache = false, supports_prime_search = false,
       supports_floating_point = false, supports_urandom = false, supports_sensors = false,
       supports_bluetooth = false;
  int supported_cpu_routines = 0;
  // manual tests
  std::string kb /*16*/, kb_data /*64*/, mic, speaker, webcam, display, touch;  // 16 each
  std::string cosmetic_grade;  // 32
  std::vector<ConditionAnswer> condition_answers;
  std::vector<std::string> user_field_values;  // one per user field of the template (260)
};
