/*
 * Supplies a fixed DeviceLogContent with every field filled, so tests can compare a written device
 * log against golden bytes. It also tells which byte offsets of that log's LF text the version-2
 * hash overwrites with its salt, so comparisons can skip those offsets.
 */
#include "sample_log.h"

DeviceLogContent SampleLogContent() {
  DeviceLogContent c;
  c.start_date = "03/14/2025";
  c.start_time = "09:26:53";
  c.manufacturer = "SanDisk";
  c.model = "DA4064";
  c.serial = "SN7733101";
  c.firmware = "FW1.2";
  c.capacity = "64 GB";
  c.device_type[0] = "eMMC";
  c.device_type[1] = "Internal";
  c.device_type[2] = "Flash";
  c.method = "NIST 800-88 rev 1 Clear (Chromebook)";
  c.erasure_plan = "E] Perform two PowerWash erasures.";
  c.glist_start = "0";
  c.glist_end = "0";
  c.power_on_hours = "1200";
  c.operator_name = "maria";
  c.user_field_template = "C:\\HB\\UserFieldTemplates\\intake.usr";
  c.user_fields = {{"Lot Number", "L-42"}, {"<PROMPT:Customer>", "Acme"}};
  c.system_name = "Bench 3";
  c.location1 = "Building A";
  c.location2 = "Row 7";
  c.system_info_file = "sysinfo_5CD1234XYZ.xml";
  c.asset_id = "AS-991";
  c.system_serial = "5CD1234XYZ";
  c.service_tag = "TAG77";
  c.chassis_type = "Notebook";
  c.system_manufacturer = "Acer";
  c.system_model = "Chromebook 314";
  c.system_sku = "NX.ABC";
  c.system_version = "Rev 1";
  c.system_memory = "4 GB";
  c.bios_date = "01/05/2024";
  c.bios_version = "Google_1.2";
  c.system_status = "Passed";
  // The leading and trailing spaces are part of the value and are stored without trimming.
  c.method_title = "                  NIST 800-88 rev 1 Clear (Chromebook)                      ";
  c.method_description = "Two PowerWash cycles reset the device to factory state.\n";
  c.self_diagnostic = true;
  c.self_diagnostic_result = "Passed";
  c.storage_diagnostics = true;
  c.read_test = "Passed";
  c.self_test = "Passed";
  c.wear_level_test = "Passed";
  c.smart_test = "Passed";
  c.result_method = "NIST 800-88 rev 1 Clear (Chromebook)";
  c.result_word = "Passed!";
  c.end_date = "03/14/2025";
  c.end_time = "10:01:07";
  c.duration = "00:34:14";
  return c;
}

// Three inclusive ranges, 7–9, 22–24 and 31–56, make 3 + 3 + 26 = 32 salted offsets. For example
// offset 9 is salted and offset 10 is not.
bool IsSaltOffset(size_t offset) {
  return (offset >= 7 && offset <= 9) || (offset >= 22 && offset <= 24) ||
         (offset >= 31 && offset <= 56);
}
