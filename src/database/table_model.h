// The table model derived from a profile's mappings: which table holds drives, systems,
// processors, memory, batteries, components and tests, and which column identifies a row.
// A model is built whole and never changed afterwards; readers share it as a snapshot.
#pragma once

#include <string>
#include <vector>

#include "database/db_profile.h"

enum TableKind {
  kTableUnknown = 0,
  kTableDrive = 2,
  kTableSystem = 4,
  kTableCpu = 8,
  kTableMemory = 16,
  kTableBattery = 32,
  kTableComponent = 64,
  kTableTest = 128,
};

struct ModelColumn {
  std::string name;  // the mapping's column cut at " ("
  std::string type;  // the mapping's column type
  int size = 0;      // the number after "char(", else 0
  int mapping = -1;  // index of the mapping in the profile
};

struct ModelTable {
  std::string name;
  int kind = kTableUnknown;
  int id_column = -1;     // index into columns, -1 when none
  int battery_link = -1;  // the battery table linked to this one, -1 when none
  std::vector<ModelColumn> columns;
};

struct DatabaseModel {
  std::string path;  // the profile file it came from ("" for one built in memory)
  DatabaseProfile profile;
  std::vector<ModelTable> tables;
  // The drive serial and drive result columns: mapping indexes (DSN_MAP_IDX,
  // DSTATUS_MAP_IDX), -1 when the profile maps none.
  int drive_serial_mapping = -1;
  int drive_result_mapping = -1;
};

// DB_CreateTableByMappings with CreateDatabaseShortcuts and the policy check, with their
// log lines.
DatabaseModel DB_CreateTableByMappings(const DatabaseProfile& profile, const std::string& path);

// The description clients get for HB_GET_DATABASE_CONFIG, whole, any length; also written to
// the server log after "Tables!\n-------------------\n".
std::string WriteClientDescription(const DatabaseModel& model);
