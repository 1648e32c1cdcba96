/*
 * Gives the type text for rows of the hosted service's tables, chosen by table name. System rows
 * take the chassis type, Battery, CPU and Memory take their own table name, and Component takes
 * the component's numeric type. StorageDevice takes a storage kind worked out from the device's
 * type and WWN. Every table but BurninResults gets the type columns.
 */
#include "database/hosted_service.h"

#include "foundation/log.h"

namespace {

bool Holds(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

std::string StorageType(const report_device_struct* d) {
  // The first match wins: a missing device counts as a hard drive, and a type naming both NVMe and
  // SSD is NVMe.
  if (d == nullptr) return "Hard Drive";
  if (Holds(d->device_type, "NVMe")) return "NVMe";
  if (Holds(d->device_type, "SSD")) return "SSD";
  // A device whose WWN holds " x " counts as a monitor, whatever its type says.
  if (Holds(d->device_type, "Monitor") || Holds(d->wwn, " x ")) return "Monitor";
  if (Holds(d->device_type, "Switch")) return "Switch";
  return "Hard Drive";
}

}  // namespace

bool HostedTableHasType(const std::string& table) { return table != "BurninResults"; }

std::string HostedTypeText(const std::string& table, const RowContext& row) {
  if (table == "System") {
    if (row.sys == nullptr) return {};
    // An empty chassis type falls back to the other field.
    return row.sys->chassis_type.empty() ? row.sys->fallback_chassis_type : row.sys->chassis_type;
  }
  if (table == "Battery" || table == "CPU" || table == "Memory") return table;
  if (table == "Component") {
    // A missing system or an index outside its components gives empty text rather than reading out
    // of range.
    if (row.sys == nullptr || row.component < 0 || row.component >= static_cast<int>(row.sys->components.size())) {
      return {};
    }
    return FormatText("%d", row.sys->components[row.component].type);
  }
  if (table == "StorageDevice") return StorageType(row.dev);
  return {};
}
