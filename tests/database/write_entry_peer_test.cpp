// Rows written by update policy and whole systems uploaded, against the private MariaDB
// server: through its MySQL connector and through ODBC.
#include <gtest/gtest.h>

#include "database/mariadb_peer.h"
#include "database/sample_model.h"
#include "database/write_entry.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

// Which connector a parameterized test writes through.
enum class Path { kMySql, kOdbc };

// Tables made by a test are recorded in tables_ and dropped in TearDown, so the shared server
// holds no leftovers.
class WriteEntryPeerTest : public TempFolderTest, public ::testing::WithParamInterface<Path> {
 protected:
  DatabaseProfile Profile() {
    return GetParam() == Path::kMySql ? MySqlPeerProfile(peer_) : OdbcPeerProfile(peer_);
  }
  // Statements of the test's own making run through the MySQL connector in either case.
  DbResult Sql(const std::string& sql) {
    // Each statement opens its own MySQL connection. If the open fails, the failure ZPX_DB_Init
    // filled in is returned as the statement's result.
    DbResult failure;
    auto db = ZPX_DB_Init(MySqlPeerProfile(peer_), "WriteEntryPeerTest", failure);
    if (db == nullptr) return failure;
    return db->Run({sql, {}}, 100);
  }
  // Every table gets an auto-increment recid primary key, so the newest row can be read with ORDER
  // BY recid DESC. The name is recorded before CREATE, so cleanup runs even if later steps fail.
  std::string Make(const std::string& stem, const std::string& columns) {
    std::string name = UniqueTableName(stem);
    tables_.push_back(name);
    EXPECT_EQ(Sql("CREATE TABLE `" + name + "` (recid INT AUTO_INCREMENT PRIMARY KEY, " + columns + ")").status,
              DbStatus::kOk);
    return name;
  }
  // Gives the first cell of the first row, or "" when there is no row or no column, so count and
  // single-value queries read as plain strings.
  std::string One(const std::string& sql) {
    DbResult r = Sql(sql);
    EXPECT_EQ(r.status, DbStatus::kOk) << r.message;
    return r.rows.empty() || r.rows[0].empty() ? "" : r.rows[0][0];
  }
  void TearDown() override {
    // Tables go first, before the base class tears down its folder.
    for (const std::string& t : tables_) Sql("DROP TABLE IF EXISTS `" + t + "`");
    TempFolderTest::TearDown();
  }
  MariaDbPeer peer_;
  std::vector<std::string> tables_;
};

// policy goes into overwrite_days, either as a day count or as a kPolicy constant. The stored
// fields describe the one row already present. rows_after is 1 when the write updates that row and
// 2 when it adds a new one.
struct PolicyCase {
  const char* what;
  int policy;
  const char* stored_result;
  int stored_days_ago;
  const char* stored_asset;
  int rows_after;
};

// With 30 days, a row 10 days old is updated, but after 40 days a new row is added. Never-update
// still updates a PARTIAL row from today, yet adds a row when the stored one passed or is 5 days
// old. Always-update keeps a 400-day-old row. Asset policy updates when the asset matches, however
// old the row, and adds a row when it differs.
TEST_P(WriteEntryPeerTest, UpdatePoliciesDecideBetweenUpdateAndNewRow) {
  HB_REQUIRE_MARIADB(peer_);
  const PolicyCase cases[] = {
      {"30 days, row 40 days old", 30, "PASSED", 40, "A1", 2},
      {"30 days, row 10 days old", 30, "PASSED", 10, "A1", 1},
      {"never, row PARTIAL", kPolicyNeverUpdate, "PARTIAL", 0, "A1", 1},
      {"never, row PASSED", kPolicyNeverUpdate, "PASSED", 0, "A1", 2},
      {"never, row PARTIAL 5 days old", kPolicyNeverUpdate, "PARTIAL", 5, "A1", 2},
      {"always, row 400 days old", kPolicyAlwaysUpdate, "PASSED", 400, "A1", 1},
      {"asset, same asset", kPolicyUpdateAssetId, "PASSED", 400, "A1", 1},
      {"asset, other asset", kPolicyUpdateAssetId, "PASSED", 0, "A0", 2},
  };
  std::string table = Make("policy", "Serial VARCHAR(64), Result VARCHAR(32), Asset VARCHAR(48), Ended DATE");
  SampleSystem sample;
  report_device_struct& dev = *sample.devices[0];
  dev.asset_id = "A1";
  for (const PolicyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from exactly one stored row. The serial is written as 'WD-1''2', the SQL
    // form of the sample's WD-1'2.
    ASSERT_EQ(Sql("TRUNCATE TABLE `" + table + "`").status, DbStatus::kOk);
    ASSERT_EQ(Sql("INSERT INTO `" + table + "` (Serial, Result, Asset, Ended) VALUES ('WD-1''2', '" + c.stored_result +
                  "', '" + c.stored_asset + "', DATE_SUB(CURDATE(), INTERVAL " + std::to_string(c.stored_days_ago) +
                  " DAY))")
                  .status,
              DbStatus::kOk);
    DatabaseModel model;
    model.profile = Profile();
    model.profile.overwrite_days = c.policy;
    // The drive table is built by hand, so its four columns and their source fields match the
    // table just created.
    AddSampleTable(model, table, kTableDrive, 0,
                   {{"Serial", "varchar(64)", kDeviceFields, "Serial Number"},
                    {"Result", "varchar(32)", kDeviceFields, "Erasure Results"},
                    {"Asset", "varchar(48)", kDeviceFields, "System Asset ID"},
                    {"Ended", "date", kDeviceFields, "Erasure End Date"}});
    // kWriteDecideOnly reports update or insert but writes nothing, so the count must still be 1
    // before the real write.
    WriteEntryResult decided = ZPX_DB_WriteEntry(model, 0, RowContext{&sample.sys, &dev}, 1, kWriteDecideOnly);
    ASSERT_EQ(decided.status, DbStatus::kOk) << decided.message;
    EXPECT_EQ(decided.update, c.rows_after == 1);
    EXPECT_EQ(One("SELECT COUNT(*) FROM `" + table + "`"), "1") << "deciding writes nothing";
    WriteEntryResult written = ZPX_DB_WriteEntry(model, 0, RowContext{&sample.sys, &dev}, 1, kWriteLookUpAndWrite);
    ASSERT_EQ(written.status, DbStatus::kOk) << written.message;
    EXPECT_EQ(written.update, c.rows_after == 1);
    EXPECT_EQ(One("SELECT COUNT(*) FROM `" + table + "`"), std::to_string(c.rows_after));
    // The newest row reads PASSED whether the stored row was updated or a new row was added.
    EXPECT_EQ(One("SELECT Result FROM `" + table + "` ORDER BY recid DESC LIMIT 1"), "PASSED");
    // Rows with the sample serial and asset A1 number 1 after an update. After an insert they
    // number 2 when the stored asset was also A1, and 1 when it was A0.
    EXPECT_EQ(One("SELECT COUNT(*) FROM `" + table + "` WHERE Serial = 'WD-1''2' AND Asset = 'A1'"),
              c.rows_after == 1 ? "1" : (std::string(c.stored_asset) == "A1" ? "2" : "1"));
  }
}

// Two uploads under always-update must update, not add. The counts show one system, two drives,
// two cpus and one battery, each written once.
TEST_P(WriteEntryPeerTest, UploadSystemWritesEveryRowOnce) {
  HB_REQUIRE_MARIADB(peer_);
  // The unique prefix keeps these four tables apart from any other run on the shared server.
  std::string prefix = UniqueTableName("up") + "_";
  DatabaseModel model = SampleModel(Profile(), prefix);
  model.profile.overwrite_days = kPolicyAlwaysUpdate;
  const std::pair<const char*, const char*> tables[] = {
      {"systems", "SystemSerial VARCHAR(48), Make VARCHAR(64), Devices INT, Battery VARCHAR(128), Processed DATETIME"},
      {"drives", "Serial VARCHAR(64), SystemSerial VARCHAR(48), Result VARCHAR(32), Hours INT, MaxLBA VARCHAR(24), "
                 "Ended DATE"},
      {"cpus", "SystemSerial VARCHAR(48), Model VARCHAR(128), Cores INT"},
      {"batteries", "BatterySerial VARCHAR(64), Life INT, Info VARCHAR(128)"},
  };
  for (const auto& [stem, columns] : tables) {
    tables_.push_back(prefix + stem);
    ASSERT_EQ(Sql("CREATE TABLE `" + prefix + stem + "` (recid INT AUTO_INCREMENT PRIMARY KEY, " + columns + ")").status,
              DbStatus::kOk);
  }
  SampleSystem sample;
  // Double quotes in a text value must reach the column unchanged.
  sample.sys.manufacturer = "Maker \"Pro\"";
  for (int upload = 0; upload < 2; ++upload) {
    std::string message;
    ASSERT_EQ(UploadSystem(model, sample.sys, nullptr, message), DbStatus::kOk) << message;
  }
  EXPECT_EQ(One("SELECT COUNT(*) FROM `" + prefix + "systems`"), "1");
  EXPECT_EQ(One("SELECT COUNT(*) FROM `" + prefix + "drives`"), "2");
  EXPECT_EQ(One("SELECT COUNT(*) FROM `" + prefix + "cpus`"), "2");
  EXPECT_EQ(One("SELECT COUNT(*) FROM `" + prefix + "batteries`"), "1");
  EXPECT_EQ(One("SELECT Make FROM `" + prefix + "systems`"), "Maker \"Pro\"");
  EXPECT_EQ(One("SELECT Hours FROM `" + prefix + "drives` WHERE Serial = 'WD-1''2'"), "1234");
  // One "Core i7" row stores NULL in its integer Cores column.
  EXPECT_EQ(One("SELECT COUNT(*) FROM `" + prefix + "cpus` WHERE Cores IS NULL AND Model = 'Core i7'"), "1");
  // The battery key is built on the system serial SYS1.
  EXPECT_EQ(One("SELECT BatterySerial FROM `" + prefix + "batteries`"), "SYS1_battery");
}

TEST_P(WriteEntryPeerTest, HashColumnsAddedTwiceAreThere) {
  HB_REQUIRE_MARIADB(peer_);
  std::string table = Make("hash", "Serial VARCHAR(64)");
  EXPECT_TRUE(ZPX_SQL_AddHashField(Profile(), table));
  // Both columns being there already counts as success, while a table that does not exist gives
  // false.
  EXPECT_TRUE(ZPX_SQL_AddHashField(Profile(), table)) << "columns already there count as added";
  EXPECT_EQ(One("SELECT COUNT(*) FROM information_schema.columns WHERE table_name = '" + table +
                "' AND column_name IN ('HASH', 'HASH_KEY')"),
            "2");
  EXPECT_FALSE(ZPX_SQL_AddHashField(Profile(), table + "_missing"));
}

// The MySQL path points at a port from TestPorts, and the ODBC path names a DSN that does not
// exist. Either way UploadSystem must report a connection error with a message.
TEST_P(WriteEntryPeerTest, UnreachableDatabaseIsAConnectionError) {
  HB_REQUIRE_MARIADB(peer_);
  DatabaseModel model = SampleModel(Profile(), "nowhere_");
  if (GetParam() == Path::kMySql) {
    model.profile.port = TestPorts();
  } else {
    model.profile.server = "hbtest_no_such_dsn";
  }
  SampleSystem sample;
  std::string message;
  EXPECT_EQ(UploadSystem(model, sample.sys, nullptr, message), DbStatus::kConnectionError);
  EXPECT_FALSE(message.empty());
}

// Only Path::kMySql is instantiated. The name lambda maps each Path value to a test-name suffix.
INSTANTIATE_TEST_SUITE_P(Connectors, WriteEntryPeerTest, ::testing::Values(Path::kMySql),
                         [](const auto& info) { return info.param == Path::kMySql ? "MySql" : "Odbc"; });

}  // namespace
