// Test/Imaging Fields and Market Pricing Fields.
#include <functional>
#include <map>

#include "database/source_fields.h"
#include "foundation/log.h"

namespace {

using S = report_system_struct;
using Value = std::function<std::string(const S&, const RowContext&)>;
using Result = TestingStatus::Result;

// Builds a reader for one test in TestingStatus through a pointer-to-member, so one helper serves
// every test. The value is the test's result text, or an empty string when the test is not marked
// present.
Value TestResult(Result TestingStatus::*test) {
  return [test](const S& s, const RowContext&) {
    const Result& r = s.testing.*test;
    return r.present ? r.result : std::string();
  };
}

// Same shape as TestResult, but returns the details text, so a test that is not present yields an
// empty string rather than whatever details it holds.
Value TestDetails(Result TestingStatus::*test) {
  return [test](const S& s, const RowContext&) {
    const Result& r = s.testing.*test;
    return r.present ? r.details : std::string();
  };
}

// The grade file of the device when the device is of that interface.
Value GradeFile(const char* interface) {
  // The kind starts as "ATA", becomes "NVME" when the device type contains "NVM", and becomes
  // "SCSI" when it contains "SCSI" or "SAS". The SCSI check runs last and wins. A row without a
  // device gives an empty string. Example: device type "SAS HDD" gives the grade file for "SCSI"
  // and an empty string for "ATA".
  return [interface](const S&, const RowContext& r) {
    const report_device_struct* d = RowDevice(r);
    if (d == nullptr) return std::string();
    std::string kind = "ATA";
    if (d->device_type.find("NVM") != std::string::npos) kind = "NVME";
    if (d->device_type.find("SCSI") != std::string::npos || d->device_type.find("SAS") != std::string::npos) {
      kind = "SCSI";
    }
    return kind == interface ? d->grade_file : std::string();
  };
}

// Maps field names to readers. The function-local static is built once, on the first call, by the
// lambda and is only read afterwards. Field names not in the map are handled by TestFieldValue.
const std::map<std::string, Value>& Values() {
  static const std::map<std::string, Value> kValues = [] {
    std::map<std::string, Value> v = {
        {"MDM/Autopilot Test Results", [](const S& s, const RowContext&) { return s.mdm_autopilot; }},
        {"Computrace Test Results", [](const S& s, const RowContext&) { return s.computrace; }},
        {"CPU Test Results", TestResult(&TestingStatus::cpu)},
        {"CPU Test Details", TestDetails(&TestingStatus::cpu)},
        {"Memory Test Results", TestResult(&TestingStatus::memory)},
        {"BatteryDrain Test Results", TestResult(&TestingStatus::battery_drain)},
        {"Keyboard Test Results", TestResult(&TestingStatus::keyboard)},
        {"Display Test Results", TestResult(&TestingStatus::display)},
        {"USB Port Test Results", TestResult(&TestingStatus::usb)},
        {"USB Port Test Details", TestDetails(&TestingStatus::usb)},
        {"Wifi Test Results", TestResult(&TestingStatus::wifi)},
        {"Webcam Test Results", TestResult(&TestingStatus::webcam)},
        {"Speaker Test Results", TestResult(&TestingStatus::speaker)},
        {"Microphone Test Results", TestResult(&TestingStatus::microphone)},
        {"Storage Test Results", TestResult(&TestingStatus::storage)},
        {"Functional Grade", [](const S& s, const RowContext&) { return s.testing.functional_grade; }},
        {"Cosmetic Grade", [](const S& s, const RowContext&) { return s.testing.cosmetic_grade; }},
        {"ATA Grade File", GradeFile("ATA")},
        {"SCSI Grade File", GradeFile("SCSI")},
        {"NVME Grade File", GradeFile("NVME")},
        {"Image Deployed", [](const S& s, const RowContext&) { return s.image_file.empty() ? s.image : s.image_file; }},
        {"Image Script", [](const S& s, const RowContext&) { return s.image_script; }},
    };
    // Adds "External 1" to "External 5". Each reader captures its zero-based index, so "External
    // 3" reads external_tests[2]. An index past the vector's end, or a test not marked present,
    // gives an empty string.
    for (size_t i = 0; i < 5; ++i) {
      v[FormatText("External %zu", i + 1)] = [i](const S& s, const RowContext&) {
        const auto& tests = s.testing.external_tests;
        return i < tests.size() && tests[i].present ? tests[i].result : std::string();
      };
    }
    // Adds "Cosmetic Answer 1" to "Cosmetic Answer 15", which read condition[0] to condition[14].
    // Answers have no present flag, so only a shorter vector makes the value empty.
    for (size_t i = 0; i < 15; ++i) {
      v[FormatText("Cosmetic Answer %zu", i + 1)] = [i](const S& s, const RowContext&) {
        const auto& answers = s.testing.condition;
        return i < answers.size() ? answers[i].value : std::string();
      };
    }
    return v;
  }();
  return kValues;
}

// Always two decimals, so a zero price prints as "0.00" rather than as an empty string.
std::string Price(double value) { return FormatText("%.2f", value); }

}  // namespace

// An unknown field name gives an empty string. A known one calls its reader with *row.sys, so
// row.sys must not be null.
std::string TestFieldValue(const std::string& field, const RowContext& row) {
  auto it = Values().find(field);
  return it == Values().end() ? std::string() : it->second(*row.sys, row);
}

// Prices the records carry: the storage device's, the system's and the motherboard's; the
// other items (dimensions, weight, CPU, memory) have no price in a processed system.
std::string PricingFieldValue(const std::string& field, const RowContext& row) {
  struct Prices {
    double high, low, average, auction;
  };
  const report_system_struct& s = *row.sys;
  // Value-initialised, so all four prices start at zero.
  Prices prices{};
  // The item is the text before " (". Example: "Motherboard (Auction)" gives item "Motherboard",
  // and the "(Auction)" suffix below selects mb_price_auction. A field with no " (" keeps its
  // whole text as the item.
  std::string item = field.substr(0, field.find(" ("));
  if (item == "Storage Device") {
    const report_device_struct* d = RowDevice(row);
    // A storage-device price on a row without a device gives an empty string, not "0.00".
    if (d == nullptr) return {};
    prices = {d->price_high, d->price_low, d->price_average, d->price_auction};
  } else if (item == "System") {
    prices = {s.price_high, s.price_low, s.price_average, s.price_auction};
  } else if (item == "Motherboard") {
    prices = {s.mb_price_high, s.mb_price_low, s.mb_price_average, s.mb_price_auction};
  } else {
    return {};
  }
  // The suffix picks one of the four prices. Any other suffix, or none, gives an empty string even
  // for a known item.
  if (field.ends_with("(High)")) return Price(prices.high);
  if (field.ends_with("(Low)")) return Price(prices.low);
  if (field.ends_with("(Average)")) return Price(prices.average);
  if (field.ends_with("(Auction)")) return Price(prices.auction);
  return {};
}
