// Table models and a processed system built in memory for the statement tests: the tables
// are given whole (kind, identifying column, columns with their mappings), as a loaded
// profile would give them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/table_model.h"
#include "reports/report_records.h"

struct SampleColumn {
  std::string name, type, group, field;
};

// Adds a table to `model` whose columns are mapped in order; `id_column` indexes `columns`.
// The size of a "char(n)" type is n.
void AddSampleTable(DatabaseModel& model, const std::string& name, int kind, int id_column,
                    const std::vector<SampleColumn>& columns);

// The profile's four usual tables: systems, drives, processors and batteries, keyed by the
// system serial, the drive serial, the system serial and the battery serial.
DatabaseModel SampleModel(const DatabaseProfile& profile, const std::string& prefix);

// A system "SYS1" with two drives ("WD-1'2" passed and "S2" failed), two processors, one
// memory module, a network adapter and a battery without serial number.
struct SampleSystem {
  report_system_struct sys;
  std::vector<std::unique_ptr<report_device_struct>> devices;
  SampleSystem();
};
