// Filling the header placeholders of user-defined report rows and ERP document headers.
#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/fs.h"
#include "platform/state.h"
#include "reports/log_scan.h"
#include "reports/report_fields.h"

namespace {

// This is the size allowed for a user field value. KeepWidth below receives one more than it.
constexpr size_t kUserFieldValueSize = 51;
// At most this many bytes of an override text file are used.
constexpr size_t kTextFileBytes = 255;

// The first bytes of a text file of the override folder; nothing when the name would lead
// out of that folder or the file cannot be read.
bool ReadOverrideTextFile(const std::string& name, std::string& out) {
  const std::string& folder = State().override_folder;
  if (folder.empty()) return false;
  std::optional<std::string> path = fs::ResolveUnder(folder, name);
  if (!path) return false;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return false;
  std::string bytes(kTextFileBytes, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Only a hard read error fails. A short file just sets EOF, and the buffer is trimmed to the
  // gcount bytes actually read.
  if (file.bad()) return false;
  bytes.resize(static_cast<size_t>(file.gcount()));
  out = bytes;
  return true;
}

using DeviceText = std::string report_device_struct::*;

// The placeholders copied from the system group of the device log.
DeviceText LogSystemField(const std::string& placeholder) {
  // The placeholder must match an entry exactly. nullptr means it is not one of these, which lets
  // FillHeaderPlaceholder's chain go on to its next cases.
  struct Entry {
    const char* placeholder;
    DeviceText field;
  };
  static const Entry kEntries[] = {
      {"<ERASURE_SOFTWARE>", &report_device_struct::software_version},
      {"<SYSTEM BIOS DATE>", &report_device_struct::bios_date},
      {"<SYSTEM BIOS VERSION>", &report_device_struct::bios_version},
      {"<SYSTEM SERIAL NUMBER>", &report_device_struct::sys_serial},
      {"<ORIGINAL PRODUCT KEY>", &report_device_struct::product_key},
      {"<SYSTEM MANUFACTURER>", &report_device_struct::sys_manufacturer},
      {"<SYSTEM PRODUCT NAME>", &report_device_struct::sys_model},
      {"<SYSTEM SKU>", &report_device_struct::sys_sku},
      {"<SYSTEM VERSION>", &report_device_struct::sys_version},
      {"<ASSET_ID>", &report_device_struct::asset_id},
      {"<SYSTEM_CHASSIS_TYPE>", &report_device_struct::chassis_type},
  };
  for (const Entry& e : kEntries) {
    if (placeholder == e.placeholder) return e.field;
  }
  return nullptr;
}

}  // namespace

std::string DeviceUserFieldValue(const report_device_struct* dev, const std::string& name) {
  const std::string prefix = "<USER_FIELD";
  // The name must begin with "<USER_FIELD" and be followed by decimal digits. Anything else, or a
  // null device, gives an empty value.
  if (!dev || name.compare(0, prefix.size(), prefix) != 0) return {};
  size_t at = prefix.size();
  int index = 0;
  bool digits = false;
  // Digits stop being read once the index reaches 1000, so it stays below 10000.
  // "<USER_FIELD12345>" stops at 1234, while "<USER_FIELD3>" gives 3.
  while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) && index < 1000) {
    index = index * 10 + (name[at++] - '0');
    digits = true;
  }
  // The limit is the smallest of the declared count, the vector's size and kMaxDeviceUserFields,
  // so the index used below always lies inside the vector.
  int count = std::min({dev->user_field_count, static_cast<int>(dev->user_fields.size()), kMaxDeviceUserFields});
  if (!digits || index >= count) return {};
  return dev->user_fields[static_cast<size_t>(index)].value;
}

bool FillHeaderPlaceholder(const std::string& placeholder, std::string& out, const report_device_struct* dev,
                           const ReportMoment& moment, int style, int repeat) {
  // The cases are tried in order, and the result reports whether anything was written. A matched
  // placeholder that yields an empty value therefore returns false.
  out.clear();
  if (placeholder == "<OPERATOR>") {
    out = moment.operator_name;
  } else if (placeholder == "<DATE>") {
    out = moment.date;
  } else if (placeholder == "<TIME>") {
    out = moment.time;
  } else if (DeviceText field = LogSystemField(placeholder)) {
    // Device fields need a device. Without one the output stays empty.
    if (dev) out = dev->*field;
  } else if (placeholder == "<BIOS VENDOR>>" || placeholder == "<BIOS VERSION>" || placeholder == "<BLANK>") {
    // The device record keeps no BIOS vendor and no second BIOS version.
  } else if (placeholder.rfind("<USER_FIELD", 0) == 0) {
    // The user field's value goes through KeepWidth with kUserFieldValueSize + 1.
    out = KeepWidth(DeviceUserFieldValue(dev, placeholder), kUserFieldValueSize + 1);
  } else if (placeholder == "<UNDERLINE>") {
    // HTML repeats "&nbsp;", text and CSV repeat "_", and other styles get nothing. A repeat of 0
    // or less writes nothing.
    const char* piece = style == kStyleHtml ? "&nbsp;" : (style == kStyleText || style == kStyleCsv) ? "_" : "";
    for (int i = 0; i < repeat; ++i) out += piece;
  } else if (placeholder.find(".txt") == std::string::npos || !ReadOverrideTextFile(placeholder, out)) {
    out = placeholder;
  }
  return !out.empty();
}
