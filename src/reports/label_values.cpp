// The value each label (and QR) element prints for a device and its system.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"
#include "reports/component_types.h"
#include "reports/label_draw.h"

namespace {

using Dev = const report_device_struct&;
using Sys = const report_system_struct&;

// Takes its argument by value, so the caller's string is not changed.
std::string Upper(std::string s) {
  SetCase(s, 1);
  return s;
}

// Values above one hour are shown in hours: 2.5 gives "  2.5 hrs". Values up to one hour are shown
// in minutes: 0.5 gives " 30.0 min", and exactly 1 gives " 60.0 min". Zero or negative gives "0
// min".
std::string Duration(double hours) {
  if (hours > 1) return FormatText("%5.1f hrs", hours);
  if (hours > 0) return FormatText("%5.1f min", hours * 60);
  return "0 min";
}

// Modified takes precedence over the certification mark. Uncertified and unmodified gives "
// (NoCert)", and certified and unmodified adds no mark.
std::string ResultsLine(Dev d) {
  std::string result = d.result_text.empty() ? "UNKNOWN" : d.result_text;
  const char* mark = d.modified ? " (Mod)" : (d.certified ? "" : " (NoCert)");
  return result + " " + mark;
}

// `n` is zero-based. An index beyond the recorded conditions gives an empty string, not an error.
std::string ConditionValue(Sys s, size_t n) {
  return n < s.testing.condition.size() ? s.testing.condition[n].value : "";
}

// Each component is "short name: model", or its description when the model is empty. An unknown
// type gets no prefix. Items are joined with "; ", for example "CAM: X; Y".
std::string MiscDevices(Sys s) {
  std::string out;
  for (const Component& c : s.components) {
    const ComponentType* type = FindComponentType(c.type);
    std::string item = type != nullptr ? std::string(type->short_name) + ": " : "";
    item += c.model.empty() ? c.description : c.model;
    out += (out.empty() ? "" : "; ") + item;
  }
  return out;
}

// Null entries are skipped. Each device is its model and serial, trimmed, so an empty model leaves
// no leading space.
std::string StorageDevices(Sys s) {
  std::string out;
  for (const report_device_struct* d : s.devices) {
    if (d == nullptr) continue;
    out += (out.empty() ? "" : "; ") + TrimWhiteSpace(d->model + " " + d->serial);
  }
  return out;
}

// How each element is valued: device elements from the device record, system elements from
// the system record.
struct DeviceElement {
  // The exact tag text that LabelElementValue compares the row's element against.
  const char* name;
  // Returns both parts of an ElementValue. Only ERASURE_RESULTS fills the second part here.
  std::function<ElementValue(Dev)> value;
};
struct SystemElement {
  const char* name;
  // Returns a plain string. LabelElementValue wraps it with an empty second part.
  std::function<std::string(Sys)> value;
};

const std::vector<DeviceElement>& DeviceElements() {
  // Built once on first use. Function-local static initialisation makes that first use safe from
  // several threads.
  static const std::vector<DeviceElement> table = {
      {"<LOCATION1>", [](Dev d) { return ElementValue{d.location1, ""}; }},
      {"<LOCATION2>", [](Dev d) { return ElementValue{d.location2, ""}; }},
      {"<HDD_MFG_MODEL>", [](Dev d) { return ElementValue{d.manufacturer + " - " + d.model, ""}; }},
      {"<HDD_CODE>", [](Dev d) { return ElementValue{d.firmware, ""}; }},
      {"<HDD_CAPACITY_BLOCK>", [](Dev d) { return ElementValue{d.capacity, ""}; }},
      {"<HDD_MAXLBA>",
       [](Dev d) { return ElementValue{FormatText("%llX", static_cast<unsigned long long>(d.max_lba)), ""}; }},
      {"<HDD_SN_TEXT>", [](Dev d) { return ElementValue{d.serial, ""}; }},
      {"<HDD_SN_BARCODE>", [](Dev d) { return ElementValue{"*" + Upper(d.serial) + "*", ""}; }},
      {"<HDD_GLIST>", [](Dev d) { return ElementValue{"Reallocated: " + d.glist_start + " -> " + d.glist_end, ""}; }},
      {"<HDD_POWER_HRS>",
       [](Dev d) { return ElementValue{FormatText("%lld hrs", static_cast<long long>(d.power_on_hours)), ""}; }},
      {"<HDD_RPM>", [](Dev d) { return ElementValue{d.rpm, ""}; }},
      {"<HDD_FORM_FACTOR>", [](Dev d) { return ElementValue{d.form_factor, ""}; }},
      {"<HDD_DEVICE_TYPE>", [](Dev d) { return ElementValue{d.device_type, ""}; }},
      {"<HDD_WWN>", [](Dev d) { return ElementValue{d.wwn, ""}; }},
      {"<HDD_HEALTH>", [](Dev d) { return ElementValue{d.health_score.empty() ? "Unknown" : d.health_score, ""}; }},
      {"<HDD_BADBLOCKS>", [](Dev d) { return ElementValue{FormatText("%d", d.uncorrectable), ""}; }},
      {"<DEVICE_FLEXSTRING1>", [](Dev d) { return ElementValue{d.flex[0], ""}; }},
      {"<DEVICE_FLEXSTRING2>", [](Dev d) { return ElementValue{d.flex[1], ""}; }},
      {"<DEVICE_FLEXSTRING3>", [](Dev d) { return ElementValue{d.flex[2], ""}; }},
      {"<DEVICE_FLEXSTRING4>", [](Dev d) { return ElementValue{d.flex[3], ""}; }},
      {"<ERASURE_BADLBA>", [](Dev d) { return ElementValue{d.first_bad_lba.empty() ? "N/A" : d.first_bad_lba, ""}; }},
      {"<ERASURE_GRADE>",
       [](Dev d) {
         // Falls back from grade to health score, then to "Unknown".
         return ElementValue{!d.grade.empty() ? d.grade : !d.health_score.empty() ? d.health_score : "Unknown", ""};
       }},
      {"<ERASURE_RESULTS>", [](Dev d) { return ElementValue{d.method, ResultsLine(d)}; }},
      {"<ERASURE_REASON>", [](Dev d) { return ElementValue{d.short_reason, ""}; }},
      {"<ERASURE_DATE_TIME>", [](Dev d) { return ElementValue{d.start_date, ""}; }},
      {"<ERASURE_DURATION>", [](Dev d) { return ElementValue{Duration(d.duration_hours), ""}; }},
      {"<ERASURE_OPERATOR>", [](Dev d) { return ElementValue{d.operator_name, ""}; }},
      {"<ERASURE_TARGETID>", [](Dev d) { return ElementValue{d.serial_alt, ""}; }},
      {"<VERIFY_3RDPARTY>",
       [](Dev d) { return ElementValue{d.external_status.empty() ? "" : "3rd Party : " + d.external_status, ""}; }},
  };
  return table;
}

const std::vector<SystemElement>& SystemElements() {
  // Several tags read the same fields, for example ASSETID and SYSTEM_ASSET_ID, because both label
  // and QR vocabularies must resolve here.
  static const std::vector<SystemElement> table = {
      {"<ASSETID>", [](Sys s) { return s.asset_id; }},
      {"<SYSTEM_MFG>", [](Sys s) { return s.manufacturer; }},
      {"<SYSTEM_MODEL>", [](Sys s) { return s.product_name; }},
      {"<SYSTEM_SN_TEXT>", [](Sys s) { return s.serial_number.empty() ? s.serial : s.serial_number; }},
      {"<SYSTEM_SN_BARCODE>",
       [](Sys s) { return "*" + Upper(s.serial_number.empty() ? s.serial : s.serial_number) + "*"; }},
      {"<SYSTEM_SKU>", [](Sys s) { return s.sku; }},
      {"<SYSTEM_MEMORY>", [](Sys s) { return s.memory_details.empty() ? s.memory : s.memory_details; }},
      {"<SYSTEM_CPU>", [](Sys s) { return s.processor; }},
      {"<SYSTEM_CHASSIS>", [](Sys s) { return s.chassis_type.empty() ? s.fallback_chassis_type : s.chassis_type; }},
      {"<SYSTEM_OPTICAL>", [](Sys s) { return s.optical; }},
      {"<SYSTEM_VIDEO>", [](Sys s) { return s.video; }},
      {"<SYSTEM_WEBCAM>", [](Sys s) { return s.webcam; }},
      {"<SYSTEM_TOUCHSCREEN>", [](Sys s) { return "Touchscreen: " + YesNo(s.touchscreen); }},
      {"<SYSTEM_FINGERPRINT>", [](Sys s) { return "Fingerprint: " + YesNo(s.fingerprint); }},
      {"<SYSTEM_GPS>", [](Sys s) { return "GPS: " + YesNo(s.gps); }},
      {"<SYSTEM_MOBILE>", [](Sys s) { return "Data: " + s.mobile_data; }},
      {"<SYSTEM_WIFI>", [](Sys s) { return "WiFi: " + s.wifi; }},
      {"<SYSTEM_BLUETOOTH>", [](Sys s) { return "Bluetooth: " + YesNo(s.bluetooth); }},
      {"<SYSTEM_DISPLAY_RES>", [](Sys s) { return s.display_resolution; }},
      {"<SYSTEM_DISPLAY_SIZE>", [](Sys s) { return s.display_size; }},
      {"<SYSTEM_DISPLAY_ASPECT>", [](Sys s) { return s.display_aspect_name; }},
      {"<SYSTEM_DISPLAY_COLOR>", [](Sys s) { return s.display_color; }},
      {"<SYSTEM_DISPLAY_REFRESH>", [](Sys s) { return s.display_refresh; }},
      {"<SYSTEM_BATTERY>", [](Sys s) { return s.batteries.empty() ? "" : s.batteries[0].model; }},
      {"<SYSTEM_BATTERY_HEALTH>",
       [](Sys s) { return s.batteries.empty() ? "" : FormatText("%d", s.batteries[0].health); }},
      {"<SYSTEM_BATTERY_GRADE>", [](Sys s) { return s.batteries.empty() ? "" : s.batteries[0].grade; }},
      {"<SYSTEM_FUNCTIONAL_GRADE>", [](Sys s) { return s.testing.functional_grade; }},
      {"<SYSTEM_CONDITION_GRADE>", [](Sys s) { return s.testing.cosmetic_grade; }},
      {"<SYSTEM_CONDITION_1>", [](Sys s) { return ConditionValue(s, 0); }},
      {"<SYSTEM_CONDITION_2>", [](Sys s) { return ConditionValue(s, 1); }},
      {"<SYSTEM_CONDITION_3>", [](Sys s) { return ConditionValue(s, 2); }},
      {"<SYSTEM_CONDITION_4>", [](Sys s) { return ConditionValue(s, 3); }},
      {"<SYSTEM_CONDITION_5>", [](Sys s) { return ConditionValue(s, 4); }},
      {"<SYSTEM_CONDITION_6>", [](Sys s) { return ConditionValue(s, 5); }},
      {"<SYSTEM_CONDITION_7>", [](Sys s) { return ConditionValue(s, 6); }},
      {"<SYSTEM_CONDITION_8>", [](Sys s) { return ConditionValue(s, 7); }},
      {"<SYSTEM_CONDITION_9>", [](Sys s) { return ConditionValue(s, 8); }},
      {"<SYSTEM_CONDITION_10>", [](Sys s) { return ConditionValue(s, 9); }},
      {"<SYSTEM_INSTALLED_OS>", [](Sys s) { return s.image.empty() ? s.original_os : s.image; }},
      // The QR editor's system elements.
      {"<SYSTEM_ASSET_ID>", [](Sys s) { return s.asset_id; }},
      {"<SYSTEM_SN>", [](Sys s) { return s.serial_number.empty() ? s.serial : s.serial_number; }},
      {"<SYSTEM_MEMORY_TOTAL>", [](Sys s) { return s.memory; }},
      {"<SYSTEM_MEMORY_DETAIL>", [](Sys s) { return s.memory_details; }},
      {"<SYSTEM_PROCESSOR_DETAIL>", [](Sys s) { return s.processor; }},
      {"<SYSTEM_MISC_DEVICES>", MiscDevices},
      {"<SYSTEM_STORAGE_DEVICES>", StorageDevices},
  };
  return table;
}

// A system record whose XML the device log names without "_" is a placeholder system.
bool SystemKnown(const report_device_struct* dev, const report_system_struct* sys) {
  // A null system is always unknown, so the system lambdas are never called on null. The device's
  // system_info_file is used when a device exists, otherwise the system's own xml_path. Only the
  // file name after the last slash is tested. "C:\x\ABC_123.xml" is known, while "C:\x\ABC.xml"
  // makes every system element print "Unknown".
  if (sys == nullptr) return false;
  std::string xml = dev != nullptr ? dev->system_info_file : sys->xml_path;
  size_t slash = xml.find_last_of("/\\");
  if (slash != std::string::npos) xml = xml.substr(slash + 1);
  return xml.empty() || xml.find('_') != std::string::npos;
}

std::string FirstCharacters(const std::string& path, size_t count) {
  std::string bytes;
  // An empty or unreadable path yields a single space, so the row still takes up a line. A
  // readable file shorter than `count` is returned whole.
  if (path.empty() || !fs::ReadFile(fs::Resolve(path), bytes)) return " ";
  return bytes.substr(0, count);
}

ElementValue UserFieldValue(const std::string& row, const report_device_struct* dev, int profile_count) {
  size_t at = row.find("<USER_FIELD") + 11;
  if (dev == nullptr || at >= row.size() || !std::isdigit(static_cast<unsigned char>(row[at]))) return {};
  // atoi reads the digits after the tag, so "<USER_FIELD3>" gives 3.
  int n = std::atoi(row.c_str() + at);
  // The index must be below all four limits. For example, a profile count of 5, a device count of
  // 4 and six stored fields give a bound of 4, so "<USER_FIELD4>" prints nothing.
  int bound = std::min({profile_count, dev->user_field_count, static_cast<int>(dev->user_fields.size()),
                        kMaxDeviceUserFields});
  if (n < 0 || n >= bound) return {};
  return {dev->user_fields[n].value, ""};
}

ElementValue SmartRawValue(const std::string& row, const report_device_struct* dev) {
  size_t at = row.find("<HDD_SMART_RAW__");
  // 16 is the length of "<HDD_SMART_RAW__", so "<HDD_SMART_RAW__194>" gives 194. A row without the
  // tag uses attribute 0.
  int attribute = at == std::string::npos ? 0 : std::atoi(row.c_str() + at + 16);
  if (dev != nullptr) {
    for (const SmartRow& s : dev->smart) {
      // The first SMART row with that attribute wins. When none matches, the label still shows
      // "SMART 194 : " with no value.
      if (s.attribute == attribute) {
        return {FormatText("SMART %d : %llu", attribute, static_cast<unsigned long long>(s.raw)), ""};
      }
    }
  }
  return {FormatText("SMART %d : ", attribute), ""};
}

// "Touchscreen: Yes" gives "Yes". A value without a colon is returned unchanged and untrimmed.
std::string AfterColon(const std::string& value) {
  size_t colon = value.find(':');
  return colon == std::string::npos ? value : TrimWhiteSpace(value.substr(colon + 1));
}

}  // namespace

// The first vocabulary entry found anywhere in the row wins. A row with no known tag falls through
// to the SMART element. Its value then reads attribute 0.
std::string LabelRowElement(const std::string& row) {
  // The label vocabulary is in matching order; the QR editor adds a few system elements.
  for (const std::string& e : LabelElements()) {
    if (row.find(e) != std::string::npos) return e;
  }
  for (const std::string& e : QrElements()) {
    if (row.find(e) != std::string::npos) return e;
  }
  return "<HDD_SMART_RAW__X>";
}

std::string LabelRowArgument(const std::string& row) {
  // The colon is looked for only after the first '>', so colons inside the tag are skipped.
  // Exactly one leading space is dropped: "<TEXT>: Hi" gives "Hi", and "<TEXT>:  Hi" gives " Hi".
  size_t close = row.find('>');
  size_t colon = row.find(':', close == std::string::npos ? 0 : close);
  if (colon == std::string::npos) return "";
  size_t start = colon + 1;
  if (start < row.size() && row[start] == ' ') ++start;
  return row.substr(start);
}

ElementValue LabelElementValue(const std::string& row, const report_device_struct* dev,
                               const report_system_struct* sys, bool fixed_sizing, int user_field_count) {
  std::string element = LabelRowElement(row);
  ElementValue v;
  // Free text returns before fixed sizing, so colons the user typed survive. Empty text becomes
  // one space so the row keeps its place.
  if (element == "<TEXT>") {
    std::string text = LabelRowArgument(row);
    return {text.empty() ? " " : text, ""};
  }
  if (element == "<TEXT_FILE>") {
    v = {FirstCharacters(LabelRowArgument(row), 32), ""};
  } else if (element == "<WHITESPACE>" || element == "<WHITESPACE_SMALL>") {
    v = {" ", ""};
  } else if (element == "<SYSTEMNAME>") {
    std::string name = dev != nullptr ? dev->system_name : "";
    if (name.empty() && sys != nullptr) name = sys->system_name;
    v = {name, ""};
  } else if (element == "<USER_FIELD") {
    v = UserFieldValue(row, dev, user_field_count);
  } else if (element == "<HDD_SMART_RAW__X>") {
    v = SmartRawValue(row, dev);
  } else {
    // A device element with no device leaves `v` default. System elements still resolve, printing
    // "Unknown" when the system is not known.
    for (const DeviceElement& e : DeviceElements()) {
      if (element == e.name && dev != nullptr) v = e.value(*dev);
    }
    for (const SystemElement& e : SystemElements()) {
      if (element == e.name) v = {SystemKnown(dev, sys) ? e.value(*sys) : "Unknown", ""};
    }
  }
  // Fixed sizing drops everything up to the first colon in both parts. "GPS: Yes" becomes "Yes"
  // and "SMART 194 : 12" becomes "12".
  if (fixed_sizing) {
    v.value = AfterColon(v.value);
    v.second = AfterColon(v.second);
  }
  return v;
}
