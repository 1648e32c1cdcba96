/*
 * Checks how DB_CreateTableByMappings turns a profile's flat list of field mappings into a
 * DatabaseModel, and what it writes to HBserver.log while doing so. Tables are named by each
 * mapping's table entry, and each table gets a kind, an identifying column, sized columns and
 * links to other tables. Model-wide indexes for the drive serial and result are also checked.
 * ProfileOf builds the profiles the tests feed in. The last test compares WriteClientDescription
 * for a large profile with a golden file and finds the same text in the log.
 */
#include <gtest/gtest.h>

#include "database/table_model.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

// One mapping to build: target table name, source group and source field.
struct Map {
  const char* table;
  const char* group;
  const char* field;
};

// Each mapping gets a column "colN (varchar(40))", numbered in order across all tables. The model
// keeps only the part before the parenthesis, giving names like "col0". overwrite_days goes
// straight into the profile's update policy.
DatabaseProfile ProfileOf(const std::vector<Map>& maps, int overwrite_days = 0) {
  DatabaseProfile p;
  p.overwrite_days = overwrite_days;
  int n = 0;
  for (const Map& m : maps) {
    p.mappings.push_back({m.table, FormatText("col%d (varchar(40))", n++), "varchar(40)", m.group, m.field});
  }
  return p;
}

class TableModel : public TempFolderTest {};

// Only exact field names set the kind: "Processor Information", "Memory Test Results" and
// "BatteryDrain Test Results" do not. A table whose fields match nothing becomes a system table.
// id_column is the table-local index of the serial mapping from the matching group: System Serial
// Number for system and cpu tables, Battery Serial Number for battery tables. That is why the
// battery case has index 2 and not 1. A non-cpu system field after Processor Model turns the table
// back into a system table. A serial from another group is no key.
TEST_F(TableModel, KindsAndIdentifyingColumnsFollowTheMappings) {
  const struct {
    const char* name;
    std::vector<Map> maps;
    int kind;
    int id_column;
  } kCases[] = {
      {"drive serial", {{"t", kDeviceFields, "Model"}, {"t", kDeviceFields, "Serial Number"}}, kTableDrive, 1},
      {"system", {{"t", kSystemFields, "System Manufacturer"}, {"t", kSystemFields, "System Serial Number"}},
       kTableSystem, 1},
      {"cpu then system stays system",
       {{"t", kSystemFields, "Processor Model"}, {"t", kSystemFields, "System Manufacturer"}}, kTableSystem, -1},
      {"system keeps its kind", {{"t", kSystemFields, "System Manufacturer"}, {"t", kSystemFields, "Memory Size"}},
       kTableSystem, -1},
      {"cpu", {{"t", kSystemFields, "Processor Model"}, {"t", kSystemFields, "System Serial Number"}}, kTableCpu, 1},
      {"processor information is not a cpu", {{"t", kSystemFields, "Processor Information"}}, kTableSystem, -1},
      {"memory", {{"t", kSystemFields, "Memory Model"}}, kTableMemory, -1},
      {"memory test results is not memory", {{"t", kTestFields, "Memory Test Results"}}, kTableSystem, -1},
      {"battery keyed by battery serial",
       {{"t", kSystemFields, "Battery Chemistry"}, {"t", kSystemFields, "System Serial Number"},
        {"t", kSystemFields, "Battery Serial Number"}},
       kTableBattery, 2},
      {"battery drain test is not a battery", {{"t", kTestFields, "BatteryDrain Test Results"}}, kTableSystem, -1},
      {"component", {{"t", kSystemFields, "Component Model"}}, kTableComponent, -1},
      {"unknown becomes system", {{"t", kDeviceFields, "Model"}}, kTableSystem, -1},
      {"serial of another group is no key", {{"t", kTestFields, "System Serial Number"}}, kTableSystem, -1},
  };
  // Each case has a single table name, so exactly one model table must come out.
  for (const auto& c : kCases) {
    DatabaseModel model = DB_CreateTableByMappings(ProfileOf(c.maps), "p.ini");
    ASSERT_EQ(model.tables.size(), 1u) << c.name;
    EXPECT_EQ(model.tables[0].kind, c.kind) << c.name;
    EXPECT_EQ(model.tables[0].id_column, c.id_column) << c.name;
  }
}

// Columns follow the order of the mappings within their table, so drives holds mappings 0 and 2.
// Size comes from the type, so char(12) gives 12 and int gives 0. Each column keeps the index of
// its mapping in the profile. drive_serial_mapping and drive_result_mapping use the same profile
// indexes. Tables are numbered in order of first appearance, and the systems table's battery_link
// points at table 2, the batteries table.
TEST_F(TableModel, ColumnsShortcutsAndLinks) {
  DatabaseProfile p = ProfileOf({{"drives", kDeviceFields, "Erasure Results"},
                                 {"systems", kSystemFields, "System Manufacturer"},
                                 {"drives", kDeviceFields, "Serial Number"},
                                 {"batteries", kSystemFields, "Battery Serial Number"}});
  p.mappings[0].column_type = "char(12)";
  p.mappings[2].column = "serial";
  p.mappings[2].column_type = "int";
  DatabaseModel model = DB_CreateTableByMappings(p, "Database\\p.ini");
  ASSERT_EQ(model.tables.size(), 3u);
  const ModelTable& drives = model.tables[0];
  EXPECT_EQ(drives.name, "drives");
  ASSERT_EQ(drives.columns.size(), 2u);
  EXPECT_EQ(drives.columns[0].name, "col0");
  EXPECT_EQ(drives.columns[0].size, 12);
  EXPECT_EQ(drives.columns[1].name, "serial");
  EXPECT_EQ(drives.columns[1].size, 0);
  EXPECT_EQ(drives.columns[1].mapping, 2);
  EXPECT_EQ(model.drive_serial_mapping, 2);
  EXPECT_EQ(model.drive_result_mapping, 0);
  EXPECT_EQ(model.tables[1].battery_link, 2);
  EXPECT_EQ(drives.battery_link, -1);
  // The log lines are matched byte for byte, punctuation included, and the profile path is echoed
  // as it was given.
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("DB_CreateTableByMappings()\n"), std::string::npos);
  EXPECT_NE(log.find("Table 0: drives (0 sys, 1 drv, 0 bat, 0, cpu, 0 mem, 0 test)\n"), std::string::npos);
  EXPECT_NE(log.find("\n\n** DB_Table from Database\\p.ini **\n\nTableCount: 3\n"), std::string::npos);
}

// A 30-day policy shows up in words in the log. The added mapping names System Manufacturer under
// the user group, and it still turns the cpu table back into a system table. That correction is
// logged too.
TEST_F(TableModel, PolicyLineAndCorrectionAreLogged) {
  DatabaseProfile p = ProfileOf({{"sys", kSystemFields, "Processor Model"}}, 30);
  p.mappings.push_back({"sys", "maker", "", kUserFields, "System Manufacturer"});
  DatabaseModel model = DB_CreateTableByMappings(p, "p.ini");
  EXPECT_EQ(model.tables[0].kind, kTableSystem);
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("Update Policy:  Update if newer than 30 days\n\n"), std::string::npos);
  EXPECT_NE(log.find("** Correcting Table sys back to type SYSTEM **\n"), std::string::npos);
}

// 128 mappings over a drive table and three system-side tables: the whole description,
// far beyond the 4,096 bytes an answer once had.
TEST_F(TableModel, ClientDescriptionOfAFullProfile) {
  // Six keyed mappings cover drive, system, memory and cpu tables. Filler mappings then alternate
  // between systems and drives until there are 128. Device "Model" adds columns without changing
  // either table's kind.
  std::vector<Map> maps = {{"drives", kDeviceFields, "Serial Number"}, {"drives", kDeviceFields, "Erasure Results"},
                           {"systems", kSystemFields, "System Manufacturer"},
                           {"systems", kSystemFields, "System Serial Number"},
                           {"memory", kSystemFields, "Memory Model"}, {"cpus", kSystemFields, "Processor Model"}};
  while (maps.size() < 128) maps.push_back({maps.size() % 2 ? "drives" : "systems", kDeviceFields, "Model"});
  DatabaseModel model = DB_CreateTableByMappings(ProfileOf(maps), "p.ini");
  std::string text = WriteClientDescription(model);
  std::string golden;
  // The golden text lives in the source tree, not in the test folder.
  ASSERT_TRUE(fs::ReadFile(std::string(HB_SOURCE_DIR) + "/tests/database/golden/description_128.txt", golden));
  EXPECT_EQ(text, golden);
  // More than twice 4096 bytes, and the full text must come back with nothing cut off.
  EXPECT_GT(text.size(), 4096u * 2);
  // The log holds the same description straight after its "Tables!" banner.
  EXPECT_NE(ReadFile("HBserver.log").find("Tables!\n-------------------\n" + text), std::string::npos);
}

}  // namespace
