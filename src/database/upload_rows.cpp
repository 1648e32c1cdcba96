/*
 * Expands one system into the ordered rows to write, table by table in model order. A drive table
 * gets the given device, or each of the system's devices when none is given. A cpu, memory,
 * battery or component table gets one row per component of its kind. Any other table gets one row
 * for the system. Each row carries its rank among rows of the same key in its table, counted
 * through RowKeyValue.
 */
#include "database/upload_rows.h"

#include <map>

#include "database/row_key.h"
#include "foundation/log.h"

namespace {

// Component type codes that decide which table kind a component's rows go to.
constexpr int kProcessorCode = 1;
constexpr int kMemoryCode = 2;
constexpr int kBatteryCode = 29;
constexpr int kUsbControllerCode = 18;
constexpr int kFirstUnexportedCode = 40;

// The table kind a component's rows go to; kTableUnknown for components not exported.
int KindOfComponent(int code) {
  if (code == kProcessorCode) return kTableCpu;
  if (code == kMemoryCode) return kTableMemory;
  if (code == kBatteryCode) return kTableBattery;
  // Code 0, the USB controller code and every code from 40 up are not exported. Any other code is
  // a generic component.
  if (code == 0 || code == kUsbControllerCode || code >= kFirstUnexportedCode) return kTableUnknown;
  return kTableComponent;
}

const char* KindName(int kind) {
  switch (kind) {
    case kTableCpu: return "CPU";
    case kTableMemory: return "MEMORY";
    case kTableBattery: return "BATTERY";
    case kTableComponent: return "COMPONENT";
    default: return "OTHER";
  }
}

}  // namespace

std::vector<UploadRow> UploadRows(const DatabaseModel& model, const report_system_struct& sys,
                                  const report_device_struct* dev) {
  std::vector<UploadRow> rows;
  for (size_t t = 0; t < model.tables.size(); ++t) {
    const ModelTable& table = model.tables[t];
    WriteLogF(0, "processing table %zu, name %s, type %d\n", t, table.name.c_str(), table.kind);
    // Declared per table, so ranks restart at 1 in each table. Example: two processors with the
    // same key value get nth 1 and 2.
    std::map<std::string, int> seen;  // key -> rows of it so far
    auto add = [&](const RowContext& row) {
      UploadRow r{static_cast<int>(t), row, 1};
      r.nth = ++seen[RowKeyValue(model, static_cast<int>(t), row)];
      rows.push_back(r);
    };
    switch (table.kind) {
      case kTableDrive:
        // A given device limits drive tables to that single device.
        if (dev != nullptr) {
          add(RowContext{&sys, dev});
        } else {
          for (const report_device_struct* d : sys.devices) add(RowContext{&sys, d});
        }
        break;
      case kTableCpu:
      case kTableMemory:
      case kTableBattery:
      case kTableComponent: {
        int count = 0, batteries = 0;
        for (size_t c = 0; c < sys.components.size(); ++c) {
          int kind = KindOfComponent(sys.components[c].type);
          // The battery index counts every battery component in order, even while filling a table
          // of another kind. It is therefore the position among batteries: components [cpu,
          // battery, battery] give battery 0 and 1.
          int battery = kind == kTableBattery ? batteries++ : -1;
          if (kind != table.kind) continue;
          WriteLogF(0, "\ncomponent %zu is type %s.. count %d\n", c, KindName(kind), ++count);
          add(RowContext{&sys, dev, static_cast<int>(c), battery});
        }
        break;
      }
      default:
        add(RowContext{&sys, dev});
        break;
    }
  }
  return rows;
}
