// Deriving the table model from a profile's mappings: table kinds, identifying columns and
// the drive serial and result mappings the statements and clients rely on.
#include "database/table_model.h"

#include <cstdlib>

#include "foundation/log.h"

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Returns the table with exactly that name, or appends a new one, so tables keep the order in
// which their names first appear. The returned reference is valid only until the next push_back.
ModelTable& TableNamed(DatabaseModel& model, const std::string& name) {
  for (ModelTable& t : model.tables) {
    if (t.name == name) return t;
  }
  ModelTable t;
  t.name = name;
  model.tables.push_back(std::move(t));
  return model.tables.back();
}

// The size is read with atoi after "char(", so "varchar(64)" gives 64. Types without "char(" keep
// 0, which PrepareValue treats as no limit other than 1,023.
ModelColumn ColumnOf(const FieldMapping& m, int index) {
  ModelColumn c;
  c.name = MappedColumnName(m);
  c.type = m.column_type;
  size_t at = m.column_type.find("char(");
  if (at != std::string::npos) c.size = std::atoi(m.column_type.c_str() + at + 5);
  c.mapping = index;
  return c;
}

// The kind a mapping gives its table; tables already holding systems keep that kind
// against the component fields a system table also carries.
void DecideKind(ModelTable& t, const FieldMapping& m, int column) {
  // Each mapping may reset the kind, so the last decisive mapping wins. Drive and system kinds
  // replace any kind. Once a table is a system table, the component tests below no longer change
  // it.
  const std::string& f = m.source_field;
  if (m.source_group == kDeviceFields && f == "Serial Number") {
    t.kind = kTableDrive;
    t.id_column = column;
  } else if (m.source_group == kSystemFields && f == "System Manufacturer") {
    t.kind = kTableSystem;
  } else if (t.kind != kTableSystem) {
    // The exclusions keep summary fields, "... Information" names and anything with "Test
    // Results", from turning a table into a component table.
    if (Has(f, "Processor") && !Has(f, "Processor Information") && !Has(f, "Test Results")) {
      t.kind = kTableCpu;
    } else if (Has(f, "Memory") && !Has(f, "Memory Information") && !Has(f, "Test Results")) {
      t.kind = kTableMemory;
    } else if (Has(f, "Battery") && !Has(f, "Burn-In Results") && !Has(f, "Test Results")) {
      t.kind = kTableBattery;
    } else if (Has(f, "Component")) {
      t.kind = kTableComponent;
    }
  }
  // The id column is the first matching serial mapping: "Battery Serial Number" for battery
  // tables, "System Serial Number" otherwise. It is matched against the kind at that moment, so
  // the order of the mappings matters. For drive tables the device "Serial Number" above sets the
  // id and replaces any earlier one.
  if (t.id_column < 0 && m.source_group == kSystemFields &&
      f == (t.kind == kTableBattery ? "Battery Serial Number" : "System Serial Number")) {
    t.id_column = column;
  }
}

int Flag(const ModelTable& t, int kind) { return (t.kind & kind) ? 1 : 0; }

// In drive tables only the first device "Serial Number" and the first "Erasure Results" are kept,
// because later matches find the index already set. Tables of other kinds are only logged.
void CreateDatabaseShortcuts(DatabaseModel& model) {
  const std::vector<FieldMapping>& mappings = model.profile.mappings;
  for (size_t i = 0; i < model.tables.size(); ++i) {
    const ModelTable& t = model.tables[i];
    if (t.kind == kTableDrive) {
      for (const ModelColumn& c : t.columns) {
        const FieldMapping& m = mappings[c.mapping];
        if (m.source_group != kDeviceFields) continue;
        if (m.source_field == "Serial Number" && model.drive_serial_mapping < 0) model.drive_serial_mapping = c.mapping;
        if (m.source_field == "Erasure Results" && model.drive_result_mapping < 0) model.drive_result_mapping = c.mapping;
      }
    }
    WriteLogF(0, "Table %d: %s (%d sys, %d drv, %d bat, %d, cpu, %d mem, %d test)\n", static_cast<int>(i),
              t.name.c_str(), Flag(t, kTableSystem), Flag(t, kTableDrive), Flag(t, kTableBattery), Flag(t, kTableCpu),
              Flag(t, kTableMemory), Flag(t, kTableTest));
  }
}

// Any column mapped to "System Manufacturer" counts, whatever its source group.
bool HasSystemManufacturer(const DatabaseModel& model, const ModelTable& t) {
  for (const ModelColumn& c : t.columns) {
    if (model.profile.mappings[c.mapping].source_field == "System Manufacturer") return true;
  }
  return false;
}

// Runs after every kind is decided. A component, battery, cpu, memory or test table that also maps
// System Manufacturer becomes a system table. A table that no mapping classified also becomes a
// system table.
void CheckPolicyAndKinds(DatabaseModel& model) {
  WriteLogF(0, "\n\n** DB_Table from %s **\n\n", model.path.c_str());
  WriteLogF(0, "TableCount: %d\n", static_cast<int>(model.tables.size()));
  WriteLogF(0, "Update Policy:  %s\n\n", PolicyText(model.profile.overwrite_days).c_str());
  constexpr int kComponentKinds = kTableCpu | kTableMemory | kTableBattery | kTableComponent | kTableTest;
  for (ModelTable& t : model.tables) {
    if ((t.kind & kComponentKinds) && HasSystemManufacturer(model, t)) {
      WriteLogF(0, "** Correcting Table %s back to type SYSTEM **\n", t.name.c_str());
      t.kind = kTableSystem;
    }
    if (t.kind == kTableUnknown) t.kind = kTableSystem;
  }
}

// A system's batteries go to the model's battery table, found once here for every writer.
void LinkBatteryTables(DatabaseModel& model) {
  // Finds the first battery table by index. Every system table links to it, every other table gets
  // -1, and all tables get -1 when there is no battery table.
  int battery = -1;
  for (size_t i = 0; i < model.tables.size() && battery < 0; ++i) {
    if (model.tables[i].kind == kTableBattery) battery = static_cast<int>(i);
  }
  for (ModelTable& t : model.tables) t.battery_link = t.kind == kTableSystem ? battery : -1;
}

}  // namespace

// The order matters: kinds are decided per mapping, then the drive shortcuts are taken, then
// tables are corrected to system. The battery links come last, so tables that were just corrected
// to system get a link too.
DatabaseModel DB_CreateTableByMappings(const DatabaseProfile& profile, const std::string& path) {
  WriteLog("DB_CreateTableByMappings()\n", 0);
  DatabaseModel model;
  model.path = path;
  model.profile = profile;
  for (size_t i = 0; i < profile.mappings.size(); ++i) {
    const FieldMapping& m = profile.mappings[i];
    ModelTable& t = TableNamed(model, m.table);
    t.columns.push_back(ColumnOf(m, static_cast<int>(i)));
    DecideKind(t, m, static_cast<int>(t.columns.size()) - 1);
  }
  CreateDatabaseShortcuts(model);
  CheckPolicyAndKinds(model);
  LinkBatteryTables(model);
  return model;
}
