/*
 * Sends a mapping to the value function of its source group and holds the helpers those functions
 * share: picking the row's device, the system serial and user-defined fields.
 */
#include "database/source_fields.h"

std::string SourceFieldValue(const FieldMapping& mapping, const RowContext& row) {
  // Every group reads the system record, so a row without one is empty for any mapping. An unknown
  // group is empty too.
  if (row.sys == nullptr) return {};
  const std::string& group = mapping.source_group;
  const std::string& field = mapping.source_field;
  if (group == kDeviceFields) return DeviceFieldValue(field, row);
  if (group == kSystemFields) return SystemFieldValue(field, row);
  if (group == kTestFields) return TestFieldValue(field, row);
  if (group == kPricingFields) return PricingFieldValue(field, row);
  if (group == kUserFields) return UserFieldValue(field, row);
  return {};
}

const report_device_struct* RowDevice(const RowContext& row) {
  if (row.dev != nullptr) return row.dev;
  if (row.sys != nullptr && !row.sys->devices.empty()) return row.sys->devices.front();
  return nullptr;
}

std::string SystemSerial(const report_system_struct& sys) {
  // serial_number wins; serial is used only when serial_number is empty.
  return sys.serial_number.empty() ? sys.serial : sys.serial_number;
}

std::string UserFieldValue(const std::string& field, const RowContext& row) {
  // Assumes row.sys is set, which SourceFieldValue checks. System user fields are searched before
  // the device's, so a name defined in both takes the system value.
  for (const UserField& f : row.sys->user_fields) {
    if (f.name == field) return f.value;
  }
  if (const report_device_struct* dev = RowDevice(row)) {
    for (const UserField& f : dev->user_fields) {
      if (f.name == field) return f.value;
    }
  }
  return {};
}
