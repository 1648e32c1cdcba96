/*
 * Builds the in-memory fixtures the statement tests use. AddSampleTable appends each column to
 * both the table model and the profile's mappings, and records in the column the index of its
 * mapping, so the two stay in step. SampleModel sets the profile and path and adds four tables,
 * each keyed on its first column. SampleSystem builds a system with two drives, several components
 * and one battery record, with device and system pointers linked both ways.
 */
#include "database/sample_model.h"

#include <cstdlib>

void AddSampleTable(DatabaseModel& model, const std::string& name, int kind, int id_column,
                    const std::vector<SampleColumn>& columns) {
  ModelTable table;
  table.name = name;
  table.kind = kind;
  table.id_column = id_column;
  for (const SampleColumn& c : columns) {
    ModelColumn column;
    column.name = c.name;
    column.type = c.type;
    size_t chars = c.type.find("char(");
    // The size is read from the digits after "char(", where atoi stops at ')'. "varchar(48)" gives
    // 48, while "int(11)" and "datetime" contain no "char(" and keep the column's default size.
    if (chars != std::string::npos) column.size = std::atoi(c.type.c_str() + chars + 5);
    // The index is taken before the push, so it is the position the mapping added on the next line
    // ends up at.
    column.mapping = static_cast<int>(model.profile.mappings.size());
    model.profile.mappings.push_back({name, c.name, c.type, c.group, c.field});
    table.columns.push_back(column);
  }
  model.tables.push_back(table);
}

DatabaseModel SampleModel(const DatabaseProfile& profile, const std::string& prefix) {
  DatabaseModel model;
  model.profile = profile;
  // The buffer's TEMPLATE comes from this path. The buffer test shows it gives "Sample", and so
  // does the backslash form.
  model.path = "Database/Sample.ini";
  // prefix is prepended to each table name. Every table's id_column is 0, its first column.
  AddSampleTable(model, prefix + "systems", kTableSystem, 0,
                 {{"SystemSerial", "varchar(48)", kSystemFields, "System Serial Number"},
                  {"Make", "varchar(64)", kSystemFields, "System Manufacturer"},
                  {"Devices", "int(11)", kSystemFields, "Device Count"},
                  {"Battery", "varchar(128)", kSystemFields, "Battery Information"},
                  {"Processed", "datetime", kSystemFields, "Processing DateTime"}});
  AddSampleTable(model, prefix + "drives", kTableDrive, 0,
                 {{"Serial", "varchar(64)", kDeviceFields, "Serial Number"},
                  {"SystemSerial", "varchar(48)", kSystemFields, "System Serial Number"},
                  {"Result", "varchar(32)", kDeviceFields, "Erasure Results"},
                  {"Hours", "int(11)", kDeviceFields, "Power On Hours"},
                  {"MaxLBA", "varchar(24)", kDeviceFields, "Maximum LBA"},
                  {"Ended", "date", kDeviceFields, "Erasure End Date"}});
  AddSampleTable(model, prefix + "cpus", kTableCpu, 0,
                 {{"SystemSerial", "varchar(48)", kSystemFields, "System Serial Number"},
                  {"Model", "varchar(128)", kSystemFields, "Processor Model"},
                  {"Cores", "int(11)", kSystemFields, "Processor Cores"}});
  AddSampleTable(model, prefix + "batteries", kTableBattery, 0,
                 {{"BatterySerial", "varchar(64)", kSystemFields, "Battery Serial Number"},
                  {"Life", "int(11)", kSystemFields, "Battery Life"},
                  {"Info", "varchar(128)", kSystemFields, "Battery Information"}});
  return model;
}

SampleSystem::SampleSystem() {
  sys.serial = "SYS1";
  sys.serial_number = "SYS1";
  sys.manufacturer = "Maker";
  sys.date = "03/05/2024";
  sys.time = "09:07:08";
  // devices owns each drive, while sys.devices keeps the raw pointer and the drive points back at
  // sys. Moving the unique_ptr does not move the drive, so those pointers hold for the
  // SampleSystem's lifetime.
  auto drive = [&](const char* serial, const char* result, int64_t hours) {
    auto d = std::make_unique<report_device_struct>();
    d->serial = serial;
    d->result_text = result;
    d->power_on_hours = hours;
    d->max_lba = 0x1d1c0beaf;
    d->end_date = "3/5/2024";
    d->end_time = "10:11:12";
    d->system = &sys;
    sys.devices.push_back(d.get());
    devices.push_back(std::move(d));
  };
  // The quote in this serial is there to be doubled in the rendered statements, as in 'WD-1''2'.
  drive("WD-1'2", "PASSED", 1234);
  drive("S2", "FAILED", 7);
  Component cpu;
  cpu.type = 1;
  cpu.model = "Core i5";
  cpu.cores = "4";
  sys.components.push_back(cpu);
  cpu.model = "Core i7";
  // "eight" is not a number, and the statement test expects NULL in the int Cores column for this
  // second processor.
  cpu.cores = "eight";
  sys.components.push_back(cpu);
  Component memory;
  memory.type = 2;
  memory.size = "8GB";
  sys.components.push_back(memory);
  Component network;
  network.type = 15;
  network.description = "Gigabit";
  sys.components.push_back(network);
  Component battery;
  // This battery component has no serial number. The statement test keys its row as SYS1_battery
  // and describes it from the fields of b as 'Cells B1 LION 87%'.
  battery.type = 29;
  sys.components.push_back(battery);
  Battery b;
  b.manufacturer = "Cells";
  b.model = "B1";
  b.chemistry = "LION";
  b.health = 87;
  sys.batteries.push_back(b);
}
