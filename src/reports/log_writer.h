// Writing the device log of a device the server drives itself (Chromebooks): the regions of
// the log layout, then the version-2 certification line over everything before it.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct DeviceLogContent {
  std::string start_date, start_time;  // "MM/DD/YYYY", "HH:MM:SS"
  std::string manufacturer, model, serial, firmware, capacity;
  std::string device_type[3];
  std::string method, erasure_plan, glist_start, glist_end, power_on_hours;
  std::string operator_name;  // the line is left out when empty
  std::string user_field_template;  // file name; folders are dropped
  std::vector<std::pair<std::string, std::string>> user_fields;  // prompt, answer
  std::string system_name, location1, location2;
  std::string system_info_file, asset_id, system_serial, service_tag, chassis_type;
  std::string system_manufacturer, system_model, system_sku, system_version, system_memory;
  std::string bios_date, bios_version, system_status;
  std::string method_title;        // the whole title line, without its line end
  std::string method_description;  // at most 2047 bytes are written
  bool self_diagnostic = false;
  std::string self_diagnostic_result;  // "Unsupported" writes the no-self-test line
  bool storage_diagnostics = false;
  std::string read_test, self_test, wear_level_test, smart_test;
  std::string smart_data;  // the SMART block is written when not empty
  std::string result_method, result_word;  // result word as "Passed!"
  std::string end_date, end_time, duration;  // duration "HH:MM:SS"
};

// The log text (LF line ends) up to and including the separator after the results lines.
std::string FormatDeviceLogBody(const DeviceLogContent& content);

// The certification line and closing separator for a body.
std::string FormatCertificationLines(const std::string& body);

// Replaces the log at `path` (Windows-form path text) with the certified log of `content`,
// written whole with CR LF line ends, then reads it back and checks its value. Returns 1 on
// success, 0 when it cannot be written or does not verify (logged).
int WriteDeviceLog(const std::string& path, const DeviceLogContent& content);

// "<serial>.log" with the serial made safe as a file-name part; writers and look-ups use it.
std::string DeviceLogFileName(const std::string& serial);
