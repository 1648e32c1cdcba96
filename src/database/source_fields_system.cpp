// System Fields: the values of the system record, its components and batteries. A component
// or battery row takes the values of its own component; any other row those of the first of
// that kind.
#include <functional>
#include <map>

#include "database/source_fields.h"
#include "database/value_formats.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "reports/component_types.h"

namespace {

using S = report_system_struct;
using Value = std::function<std::string(const S&, const RowContext&)>;

// Type codes compared with Component::type to pick the processor, memory, network and multimedia
// parts.
constexpr int kProcessorCode = 1;
constexpr int kMemoryCode = 2;
constexpr int kNetworkCode = 15;
constexpr int kMultimediaCode = 22;

// Uses the row's own component when its index is valid and, for a specific code, of that type.
// Otherwise it uses the system's first component of that code.
const Component* ComponentOf(const RowContext& row, int code) {
  const S& s = *row.sys;
  if (row.component >= 0 && row.component < static_cast<int>(s.components.size()) &&
      (code < 0 || s.components[row.component].type == code)) {
    return &s.components[row.component];
  }
  // Code -1 means any type, but only the row's own component. A system row with component -1 gets
  // nothing for Component Model, while Processor Model still finds the first processor.
  if (code < 0) return nullptr;
  for (const Component& c : s.components) {
    if (c.type == code) return &c;
  }
  return nullptr;
}

// Uses the row's own battery when its index is valid, else the first battery, else null. There is
// no type filter, so any row gets battery values when the system has a battery.
const Battery* BatteryOf(const RowContext& row) {
  const S& s = *row.sys;
  if (row.battery >= 0 && row.battery < static_cast<int>(s.batteries.size())) return &s.batteries[row.battery];
  return s.batteries.empty() ? nullptr : &s.batteries.front();
}

// Builds a value function that reads one string member of the chosen component through a pointer
// to member. For example, Part(kMemoryCode, &Component::size) reads the size of the row's memory
// module or the first one.
Value Part(int code, std::string Component::*field) {
  return [code, field](const S&, const RowContext& r) {
    const Component* c = ComponentOf(r, code);
    return c == nullptr ? std::string() : c->*field;
  };
}

Value BatteryText(std::string Battery::*field) {
  return [field](const S&, const RowContext& r) {
    const Battery* b = BatteryOf(r);
    return b == nullptr ? std::string() : b->*field;
  };
}

// Numeric members are printed with %d. A missing battery gives empty text, not "0".
Value BatteryNumber(int Battery::*field) {
  return [field](const S&, const RowContext& r) {
    const Battery* b = BatteryOf(r);
    return b == nullptr ? std::string() : FormatText("%d", b->*field);
  };
}

// Bios and motherboard details are read from the row's device, or the system's first device, not
// from the system record.
Value DeviceText(std::string report_device_struct::*field) {
  return [field](const S&, const RowContext& r) {
    const report_device_struct* d = RowDevice(r);
    return d == nullptr ? std::string() : d->*field;
  };
}

std::string BatteryInformation(const S&, const RowContext& r) {
  const Battery* b = BatteryOf(r);
  // A battery whose manufacturer, model and chemistry are all empty counts as absent. For example,
  // M, X, LiIon with health 87 gives "M X LiIon 87%".
  if (b == nullptr || (b->manufacturer.empty() && b->model.empty() && b->chemistry.empty())) return "No Battery";
  return FormatText("%s %s %s %d%%", b->manufacturer.c_str(), b->model.c_str(), b->chemistry.c_str(), b->health);
}

std::string ComponentType(const S&, const RowContext& r) {
  const Component* c = ComponentOf(r, -1);
  if (c == nullptr) return {};
  // Own type text comes first, then the name FindComponentType gives for the code, else the bare
  // code, so an unlisted code 99 reads "99".
  if (!c->type_text.empty()) return c->type_text;
  const ::ComponentType* t = FindComponentType(c->type);
  return t == nullptr ? FormatText("%d", c->type) : t->element_name;
}

std::string FileName(const std::string& path) {
  // Either slash ends the directory part, so "C:\logs\a.xml" and "/logs/a.xml" both give "a.xml".
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReportFilename(const S& s, const RowContext& r) {
  // Checks r.dev directly rather than RowDevice, so only a device row names its device log. Any
  // other row names the system XML, even when the system has devices.
  return r.dev != nullptr ? FileName(r.dev->log_path) : FileName(s.xml_path);
}

// Shared static table like the device one. Bios Manufacturer and Motherboard Manufacturer both
// return the system manufacturer.
const std::map<std::string, Value>& Values() {
  static const std::map<std::string, Value> kValues = {
      {"System Name", [](const S& s, const RowContext&) { return s.system_name; }},
      {"System Asset ID", [](const S& s, const RowContext&) { return s.asset_id; }},
      {"System Location 1", [](const S& s, const RowContext&) { return s.location1; }},
      {"System Location 2", [](const S& s, const RowContext&) { return s.location2; }},
      {"Processing Date", [](const S& s, const RowContext&) { return DbDate(s.date, LocalTime(DateNow())); }},
      {"Processing Time", [](const S& s, const RowContext&) { return DbTime(s.time, LocalTime(DateNow())); }},
      {"Processing DateTime",
       [](const S& s, const RowContext&) {
         // One clock reading for both parts keeps the date and the time consistent.
         std::tm now = LocalTime(DateNow());
         return DbDate(s.date, now) + " " + DbTime(s.time, now);
       }},
      {"PXE Profile", [](const S& s, const RowContext&) { return s.product; }},
      {"Report Filename", ReportFilename},
      {"System Manufacturer", [](const S& s, const RowContext&) { return s.manufacturer; }},
      {"System Product Name", [](const S& s, const RowContext&) { return s.product_name; }},
      {"System SKU", [](const S& s, const RowContext&) { return s.sku; }},
      {"System UUID", [](const S& s, const RowContext&) { return s.uuid; }},
      {"System MAC", [](const S& s, const RowContext&) { return s.mac_address; }},
      {"System Version", [](const S& s, const RowContext&) { return s.version_text; }},
      {"System Serial Number", [](const S& s, const RowContext&) { return SystemSerial(s); }},
      {"System Chassis Type",
       [](const S& s, const RowContext&) { return s.chassis_type.empty() ? s.fallback_chassis_type : s.chassis_type; }},
      {"Original Product Key", [](const S& s, const RowContext&) { return s.original_product_key; }},
      {"Bios Manufacturer", [](const S& s, const RowContext&) { return s.manufacturer; }},
      {"Bios Date", DeviceText(&report_device_struct::bios_date)},
      {"Bios Version", DeviceText(&report_device_struct::bios_version)},
      {"Motherboard Manufacturer", [](const S& s, const RowContext&) { return s.manufacturer; }},
      {"Motherboard Model", DeviceText(&report_device_struct::mb_assembly)},
      {"Motherboard Version", DeviceText(&report_device_struct::mb_revision)},
      {"Motherboard Serial Number", DeviceText(&report_device_struct::mb_serial)},
      {"Processor Information", [](const S& s, const RowContext&) { return s.processor; }},
      {"Processor Manufacturer", Part(kProcessorCode, &Component::manufacturer)},
      {"Processor Model", Part(kProcessorCode, &Component::model)},
      {"Processor Serial Number", Part(kProcessorCode, &Component::serial)},
      {"Processor Speed", Part(kProcessorCode, &Component::speed)},
      {"Processor Cores", Part(kProcessorCode, &Component::cores)},
      {"Processor Type", Part(kProcessorCode, &Component::type_text)},
      {"Memory Information", [](const S& s, const RowContext&) { return s.memory; }},
      {"Memory Details", [](const S& s, const RowContext&) { return s.memory_details; }},
      {"Memory Manufacturer", Part(kMemoryCode, &Component::manufacturer)},
      {"Memory Model", Part(kMemoryCode, &Component::model)},
      {"Memory Serial Number", Part(kMemoryCode, &Component::serial)},
      {"Memory Size", Part(kMemoryCode, &Component::size)},
      {"Memory Speed", Part(kMemoryCode, &Component::speed)},
      {"Memory Type", Part(kMemoryCode, &Component::type_text)},
      {"Component Type", ComponentType},
      {"Component Manufacturer", Part(-1, &Component::manufacturer)},
      {"Component Model", Part(-1, &Component::model)},
      {"Component Serial Number", Part(-1, &Component::serial)},
      {"Battery Information", BatteryInformation},
      {"Battery Manufacturer", BatteryText(&Battery::manufacturer)},
      {"Battery Serial Number", BatteryText(&Battery::serial)},
      {"Battery ID", BatteryText(&Battery::model)},
      {"Battery Build Date", BatteryText(&Battery::build_date)},
      {"Battery Chemistry", BatteryText(&Battery::chemistry)},
      {"Battery Capacity", BatteryNumber(&Battery::capacity)},
      {"Battery Full Charge", BatteryNumber(&Battery::max_charge)},
      {"Battery Life", BatteryNumber(&Battery::health)},
      {"Battery Grade", BatteryText(&Battery::grade)},
      {"Video Adapter", [](const S& s, const RowContext&) { return s.video; }},
      {"Display Resolution", [](const S& s, const RowContext&) { return s.display_resolution; }},
      {"Display Size", [](const S& s, const RowContext&) { return s.display_size; }},
      {"Display Color", [](const S& s, const RowContext&) { return s.display_color; }},
      {"Display Aspect", [](const S& s, const RowContext&) { return s.display_aspect; }},
      {"Display Refresh", [](const S& s, const RowContext&) { return s.display_refresh; }},
      {"Network Adapter", Part(kNetworkCode, &Component::description)},
      {"Optical Device", [](const S& s, const RowContext&) { return s.optical; }},
      {"Multimedia", Part(kMultimediaCode, &Component::description)},
      {"Device Count", [](const S& s, const RowContext&) { return FormatText("%zu", s.devices.size()); }},
  };
  return kValues;
}

}  // namespace

std::string SystemFieldValue(const std::string& field, const RowContext& row) {
  auto it = Values().find(field);
  // Dereferences row.sys without a check and relies on SourceFieldValue having rejected null.
  // Unknown field names give empty.
  return it == Values().end() ? std::string() : it->second(*row.sys, row);
}
