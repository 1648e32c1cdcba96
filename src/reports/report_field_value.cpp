// The real value a report prints for each field of the vocabulary, from the device and
// system records.
#include <cmath>
#include <functional>
#include <map>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "reports/log_scan.h"
#include "reports/report_fields.h"

namespace {

using DeviceValue = std::function<std::string(const report_device_struct&)>;
using SystemValue = std::function<std::string(const report_system_struct&)>;

// Turns fractional hours into hh:mm:ss, rounded to the nearest second. For example, 0.5706 hours
// is 2054.16 s, which rounds to 2054 and gives "00:34:14". Negative values print as 00:00:00, and
// more than 99 hours widens the first field.
std::string Duration(double hours) {
  long seconds = std::lround(hours * 3600);
  if (seconds < 0) seconds = 0;
  return FormatText("%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Returns the first text unless it is empty, in which case it returns the second. Fields with a
// preferred source and a fallback source use it.
std::string Either(const std::string& first, const std::string& second) { return first.empty() ? second : first; }

// Maps each device field name to a getter. The map is built once, on the first call, as a
// function-local static, and every lookup shares it.
const std::map<std::string, DeviceValue>& DeviceValues() {
  using D = report_device_struct;
  // Most entries copy a record string as it is. Max LBA prints in upper-case hex with no prefix,
  // and the counters print in decimal. The duration goes through Duration, the hash has its blanks
  // trimmed, and <HDD_BLANK> always yields an empty text.
  static const std::map<std::string, DeviceValue> kValues = {
      {"<HDD_SN>", [](const D& d) { return d.serial; }},
      // The page turns it into the barcode.
      {"<HDD_SN_BARCODE>", [](const D& d) { return d.serial; }},
      {"<HDD_MFG>", [](const D& d) { return d.manufacturer; }},
      {"<HDD_MODEL>", [](const D& d) { return d.model; }},
      {"<HDD_CODE>", [](const D& d) { return d.firmware; }},
      {"<HDD_CAPACITY>", [](const D& d) { return d.capacity; }},
      {"<HDD_BLOCK>", [](const D& d) { return d.block_size; }},
      {"<HDD_MAXLBA>", [](const D& d) { return FormatText("%llX", static_cast<unsigned long long>(d.max_lba)); }},
      {"<HDD_RPM>", [](const D& d) { return d.rpm; }},
      {"<HDD_FORM_FACTOR>", [](const D& d) { return d.form_factor; }},
      {"<HDD_DEVICE_TYPE>", [](const D& d) { return d.device_type; }},
      {"<HDD_TYPE>", [](const D& d) { return FormatText("%d", d.hw_type); }},
      {"<HDD_GLIST>", [](const D& d) { return d.glist_end; }},
      {"<HDD_POWER_HRS>", [](const D& d) { return FormatText("%lld", static_cast<long long>(d.power_on_hours)); }},
      {"<HDD_UNCORRECTABLE>", [](const D& d) { return FormatText("%d", d.uncorrectable); }},
      {"<HDD_SSD_LIFE>", [](const D& d) { return FormatText("%d", d.ssd_life); }},
      {"<HDD_WWN>", [](const D& d) { return d.wwn; }},
      {"<HDD_HEALTH>", [](const D& d) { return d.health_score; }},
      {"<LOCATION1>", [](const D& d) { return d.location1; }},
      {"<LOCATION2>", [](const D& d) { return d.location2; }},
      {"<ERASURE_BADLBA>", [](const D& d) { return d.first_bad_lba; }},
      {"<ERASURE_GRADE>", [](const D& d) { return d.grade; }},
      {"<ERASURE_RESULTS>", [](const D& d) { return d.result_text; }},
      {"<ERASURE_HASH>", [](const D& d) { return TrimBlanks(d.stored_hash); }},
      {"<ERASURE_REASON>", [](const D& d) { return d.short_reason; }},
      {"<ERASURE_DATE>", [](const D& d) { return d.start_date; }},
      {"<ERASURE_TIME>", [](const D& d) { return d.start_time; }},
      {"<ERASURE_DURATION>", [](const D& d) { return Duration(d.duration_hours); }},
      {"<ERASURE_DESCRIPTION>", [](const D& d) { return d.method; }},
      {"<ERASURE_RULE>", [](const D& d) { return d.rule; }},
      {"<ERASURE_OPERATOR>", [](const D& d) { return d.operator_name; }},
      // The log names the erased unit by its asset tag when it has one.
      {"<ERASURE_TARGETID>", [](const D& d) { return Either(d.asset_tag, d.service_tag); }},
      {"<ERASURE_SOFTWARE>", [](const D& d) { return d.software_version; }},
      {"<VERIFY_3RDPARTY>", [](const D& d) { return d.external_status; }},
      {"<HDD_BLANK>", [](const D&) { return std::string(); }},
  };
  return kValues;
}

// Only the first battery feeds the battery fields. The function returns null when the system lists
// none, and each battery field then gives an empty text.
const Battery* FirstBattery(const report_system_struct& s) { return s.batteries.empty() ? nullptr : &s.batteries[0]; }

// A test that was not run (present is false) gives an empty text, even if a result string is
// stored.
std::string TestResult(const TestingStatus::Result& r) { return r.present ? r.result : std::string(); }

// EXTERNALn reads list index n-1. An index past the list, or a test not present, gives empty, so
// EXTERNAL5 with three recorded tests prints nothing.
std::string ExternalResult(const report_system_struct& s, size_t index) {
  return index < s.testing.external_tests.size() && s.testing.external_tests[index].present
             ? s.testing.external_tests[index].result
             : std::string();
}

// The same lazily built map, this time for system and system-test fields, read from the system
// record.
const std::map<std::string, SystemValue>& SystemValues() {
  using S = report_system_struct;
  // The serial, chassis, memory, installed OS and display-colour fields prefer one source and fall
  // back to another through Either. Yes/no features go through YesNo. SYSTEM_GRADE and
  // SYSTEST_CONDITION_GRADE both read the cosmetic grade. The price detail shows only when the
  // price check is present.
  static const std::map<std::string, SystemValue> kValues = {
      {"<SYSTEM_ASSET_ID>", [](const S& s) { return s.asset_id; }},
      {"<SYSTEM_MFG>", [](const S& s) { return s.manufacturer; }},
      {"<SYSTEM_MODEL>", [](const S& s) { return s.product_name; }},
      {"<SYSTEM_SN>", [](const S& s) { return Either(s.serial_number, s.serial); }},
      {"<SYSTEM_SN_BARCODE>", [](const S& s) { return Either(s.serial_number, s.serial); }},
      {"<SYSTEM_CHASSIS>", [](const S& s) { return Either(s.chassis_type, s.fallback_chassis_type); }},
      {"<SYSTEM_SKU>", [](const S& s) { return s.sku; }},
      {"<SYSTEM_CPU>", [](const S& s) { return s.processor; }},
      {"<SYSTEM_MEMORY>", [](const S& s) { return Either(s.memory_details, s.memory); }},
      {"<SYSTEM_MEMORY_SIZE>", [](const S& s) { return s.memory; }},
      {"<SYSTEM_DISPLAY_RESOLUTION>", [](const S& s) { return s.display_resolution; }},
      {"<SYSTEM_DISPLAY_SIZE>", [](const S& s) { return s.display_size; }},
      {"<SYSTEM_VIDEO>", [](const S& s) { return s.video; }},
      {"<SYSTEM_WEBCAM>", [](const S& s) { return s.webcam; }},
      {"<SYSTEM_TOUCHSCREEN>", [](const S& s) { return YesNo(s.touchscreen); }},
      {"<SYSTEM_FINGERPRINT>", [](const S& s) { return YesNo(s.fingerprint); }},
      {"<SYSTEM_GPS>", [](const S& s) { return YesNo(s.gps); }},
      {"<SYSTEM_MOBILE>", [](const S& s) { return s.mobile_data; }},
      {"<SYSTEM_OPTICAL>", [](const S& s) { return s.optical; }},
      {"<SYSTEM_WIFI>", [](const S& s) { return s.wifi; }},
      {"<SYSTEM_BLUETOOTH>", [](const S& s) { return YesNo(s.bluetooth); }},
      {"<SYSTEM_BATTERY>", [](const S& s) { return FirstBattery(s) ? FirstBattery(s)->model : std::string(); }},
      {"<SYSTEM_BATTERY_HEALTH>",
       [](const S& s) { return FirstBattery(s) ? FormatText("%d", FirstBattery(s)->health) : std::string(); }},
      {"<SYSTEM_BATTERY_GRADE>", [](const S& s) { return FirstBattery(s) ? FirstBattery(s)->grade : std::string(); }},
      {"<SYSTEM_GRADE>", [](const S& s) { return s.testing.cosmetic_grade; }},
      {"<SYSTEM_FUNCTIONAL_GRADE>", [](const S& s) { return s.testing.functional_grade; }},
      {"<SYSTEM_INSTALLED_OS>", [](const S& s) { return Either(s.image, s.original_os); }},
      {"<SYSTEST_CPU>", [](const S& s) { return TestResult(s.testing.cpu); }},
      {"<SYSTEST_MEMORY>", [](const S& s) { return TestResult(s.testing.memory); }},
      {"<SYSTEST_DISPLAY_COLOR>", [](const S& s) { return Either(TestResult(s.testing.display), s.testing.display_color); }},
      {"<SYSTEST_DISPLAY_TOUCH>", [](const S& s) { return s.testing.touch_screen; }},
      {"<SYSTEST_KEYBOARD_MOUSE>", [](const S& s) { return TestResult(s.testing.keyboard); }},
      {"<SYSTEST_WIFI>", [](const S& s) { return TestResult(s.testing.wifi); }},
      {"<SYSTEST_CONDITION_GRADE>", [](const S& s) { return s.testing.cosmetic_grade; }},
      {"<SYSTEST_MDM_ENROLL>", [](const S& s) { return s.mdm_autopilot; }},
      {"<SYSTEST_PRICECHECK>", [](const S& s) { return TestResult(s.testing.price_check); }},
      {"<SYSTEST_PRICECHECK_DETAIL>",
       [](const S& s) { return s.testing.price_check.present ? s.testing.price_check.details : std::string(); }},
      {"<SYSTEST_BATT_DRAIN>", [](const S& s) { return TestResult(s.testing.battery_drain); }},
      {"<SYSTEST_USB>", [](const S& s) { return TestResult(s.testing.usb); }},
      {"<SYSTEST_WEBCAM>", [](const S& s) { return TestResult(s.testing.webcam); }},
      {"<SYSTEST_MICROPHONE>", [](const S& s) { return TestResult(s.testing.microphone); }},
      {"<SYSTEST_AUDIO>", [](const S& s) { return TestResult(s.testing.speaker); }},
      {"<SYSTEST_STORAGE>", [](const S& s) { return TestResult(s.testing.storage); }},
      {"<SYSTEST_EXTERNAL1>", [](const S& s) { return ExternalResult(s, 0); }},
      {"<SYSTEST_EXTERNAL2>", [](const S& s) { return ExternalResult(s, 1); }},
      {"<SYSTEST_EXTERNAL3>", [](const S& s) { return ExternalResult(s, 2); }},
      {"<SYSTEST_EXTERNAL4>", [](const S& s) { return ExternalResult(s, 3); }},
      {"<SYSTEST_EXTERNAL5>", [](const S& s) { return ExternalResult(s, 4); }},
  };
  return kValues;
}

// "<HDD_SMART_RAW__194>": the raw value of that attribute in decimal. The records keep only
// raw values, so the score and normalised-value fields stay empty.
std::string SmartValue(const std::string& field, const report_device_struct& dev) {
  // Only raw SMART fields give a value. Score and value names fail the prefix test and return
  // empty.
  const std::string prefix = "<HDD_SMART_RAW__";
  // rfind at position 0 works as a starts-with test.
  if (field.rfind(prefix, 0) != 0) return {};
  // The rest of the name after the prefix ("194>" for the example) goes to ParseInt for the
  // attribute number.
  int attribute = ParseInt(field.substr(prefix.size()));
  // The first row with that attribute wins. No matching row gives empty.
  for (const SmartRow& row : dev.smart) {
    if (row.attribute == attribute) return FormatText("%llu", static_cast<unsigned long long>(row.raw));
  }
  return {};
}

}  // namespace

// The lookup order is the device table, then the system table, then user fields and SMART rows. A
// name found in a table whose record is null gives empty instead of falling through to the later
// lookups.
std::string ReportFieldValue(const std::string& field, const report_device_struct* dev,
                             const report_system_struct* sys) {
  auto device = DeviceValues().find(field);
  if (device != DeviceValues().end()) return dev ? device->second(*dev) : std::string();
  auto system = SystemValues().find(field);
  if (system != SystemValues().end()) return sys ? system->second(*sys) : std::string();
  // Past the two tables, every remaining kind of field needs a device record.
  if (!dev) return {};
  // Names starting "<USER_FIELD" go to the device's user fields. Everything else is tried as a raw
  // SMART field and is empty if it is not one.
  if (field.rfind("<USER_FIELD", 0) == 0) return DeviceUserFieldValue(dev, field);
  return SmartValue(field, *dev);
}
