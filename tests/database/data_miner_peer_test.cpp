// Data-miner statements run on the profile in force against the private MariaDB server.
#include <gtest/gtest.h>

#include "database/active_database.h"
#include "database/data_miner.h"
#include "database/mariadb_peer.h"
#include "support/temp_folder.h"

namespace {

class DataMinerPeerTest : public TempFolderTest {
 protected:
  // Drops the test's table over a fresh MySQL connection, then clears the active model that
  // LoadActiveDatabase set.
  void TearDown() override {
    if (!table_.empty()) {
      DbResult failure;
      if (auto db = ZPX_DB_Init(MySqlPeerProfile(peer_), "DataMinerPeerTest", failure)) {
        db->Run({"DROP TABLE IF EXISTS `" + table_ + "`", {}});
      }
    }
    SetActiveDatabase(nullptr);
    TempFolderTest::TearDown();
  }
  MariaDbPeer peer_;
  std::string table_;
};

TEST_F(DataMinerPeerTest, BuiltQueryRunsAndNamesItsColumns) {
  HB_REQUIRE_MARIADB(peer_);
  table_ = UniqueTableName("miner");
  DatabaseProfile profile = MySqlPeerProfile(peer_);
  // The miner runs on the active profile, so the profile maps table_ as a drive table and is saved
  // and loaded as "Miner" before any query.
  profile.mappings = {{table_, "sn", "varchar(64)", kDeviceFields, "Serial Number"}};
  ASSERT_TRUE(SaveDatabaseConfig(profile, "Miner"));
  ASSERT_EQ(LoadActiveDatabase("Miner"), 1);
  DbResult failure;
  auto db = ZPX_DB_Init(profile, "DataMinerPeerTest", failure);
  ASSERT_NE(db, nullptr) << failure.message;
  ASSERT_EQ(db->Run({"CREATE TABLE `" + table_ + "` (recid INT AUTO_INCREMENT PRIMARY KEY, sn VARCHAR(64), result VARCHAR(32))", {}}).status,
            DbStatus::kOk);
  ASSERT_EQ(db->Run({"INSERT INTO `" + table_ + "` (sn, result) VALUES ('A1','PASSED'), ('B2','FAILED'), ('C3','PASSED')", {}}).status,
            DbStatus::kOk);

  // The QRY1 rows are joined by OR and the QRY2 group is ANDed on, and a "%" value turns "=" into
  // LIKE: (sn = 'A1' OR sn = 'B2') AND result LIKE 'PASS%' matches only A1.
  std::vector<QueryRow> rows = {{"QRY1", "AND", table_, "sn (varchar(64))", "=", "'A1'"},
                                {"QRY1", "OR", table_, "sn (varchar(64))", "=", "'B2'"},
                                {"QRY2", "AND", table_, "result (varchar(32))", "=", "'PASS%'"}};
  std::vector<std::string> columns;
  DbResult result = RunMinerQuery(BuildMinerQuery(rows), columns);
  ASSERT_EQ(result.status, DbStatus::kOk) << result.message;
  // For SELECT * the names come from the result in table order, recid first.
  EXPECT_EQ(columns, (std::vector<std::string>{"recid", "sn", "result"}));
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0][1], "A1");

  result = RunMinerQuery("SELECT sn, result AS outcome, COUNT(*) FROM `" + table_ + "` GROUP BY sn, result ORDER BY sn;", columns);
  ASSERT_EQ(result.status, DbStatus::kOk) << result.message;
  // An alias and the text of an expression both become the reported column names.
  EXPECT_EQ(columns, (std::vector<std::string>{"sn", "outcome", "COUNT(*)"}));
  EXPECT_EQ(result.rows.size(), 3u);

  // A second statement after ";" is refused, as is a lone DELETE; the final count of 3 shows
  // nothing was deleted.
  result = RunMinerQuery("SELECT 1; DELETE FROM `" + table_ + "`", columns);
  EXPECT_EQ(result.message, "SELECT is the only SQL Query Command Allowed");
  result = RunMinerQuery("DELETE FROM `" + table_ + "`", columns);
  EXPECT_EQ(result.message, "SELECT is the only SQL Query Command Allowed");
  EXPECT_EQ(db->Run({"SELECT COUNT(*) FROM `" + table_ + "`", {}}).rows.at(0).at(0), "3");
}

}  // namespace
