// Client buffers and client statements run against the private MariaDB server: version-2
// groups, older system/component/device buffers, profile switches and the statuses the
// deferred queue acts on.
#include <gtest/gtest.h>

#include "clientlink/services.h"
#include "database/active_database.h"
#include "database/db_backend.h"
#include "database/mariadb_peer.h"
#include "database/remote_buffer.h"
#include "database/remote_query.h"
#include "foundation/template_paths.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

// Builds a version-2 client buffer. A [DATABASE] section names the profile in TEMPLATE and gives
// the group count in TABLECOUNT. Group i then carries SQL_i_TEST (the look-up), SQL_i_UPDATE and
// SQL_i_NEW (the insert), each inside double quotes as given. Lines end in CRLF, and the
// older-buffer test below shows plain LF is read as well.
std::string Version2Buffer(const std::string& profile, const std::vector<RemoteTableStatements>& groups) {
  std::string text = "[DATABASE]\r\nTEMPLATE = \"" + profile + "\"\r\nVERSION = 2\r\nTABLECOUNT = " +
                     std::to_string(groups.size()) + "\r\n";
  for (size_t i = 0; i < groups.size(); ++i) {
    std::string n = std::to_string(i);
    text += "SQL_" + n + "_TEST   = \"" + groups[i].lookup + "\"\r\n";
    text += "SQL_" + n + "_UPDATE = \"" + groups[i].update + "\"\r\n";
    text += "SQL_" + n + "_NEW    = \"" + groups[i].insert + "\"\r\n";
  }
  return text;
}

class RemoteQueryPeerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Clears the active database so a profile loaded by an earlier test is not carried in.
    // TearDown clears it again after the tables are dropped.
    SetActiveDatabase(nullptr);
  }
  void TearDown() override {
    // Drops every table created through Make, by its recorded name, so no test leaves rows behind
    // for another.
    for (const std::string& t : tables_) Sql("DROP TABLE IF EXISTS `" + t + "`");
    SetActiveDatabase(nullptr);
    TempFolderTest::TearDown();
  }
  DbResult Sql(const std::string& sql) {
    DbResult failure;
    // Opens a fresh connection on the peer's MySQL profile for every statement. If the connection
    // cannot be made, the DbResult filled in by the init call is returned, so callers still see
    // its status and message.
    auto db = ZPX_DB_Init(MySqlPeerProfile(peer_), "RemoteQueryPeerTest", failure);
    if (db == nullptr) return failure;
    // At most 100 rows come back.
    return db->Run({sql, {}}, 100);
  }
  std::string Make(const std::string& stem, const std::string& columns, bool with_recid = true) {
    // Each call gets its own table name. The name is recorded before the CREATE runs, so TearDown
    // drops the table even when a later check fails.
    std::string name = UniqueTableName(stem);
    tables_.push_back(name);
    // Passing with_recid = false leaves out the auto-increment recid key. Look-ups against such a
    // table are the ones reported as no_recid below.
    std::string recid = with_recid ? "recid INT AUTO_INCREMENT PRIMARY KEY, " : "";
    EXPECT_EQ(Sql("CREATE TABLE `" + name + "` (" + recid + columns + ")").status, DbStatus::kOk);
    return name;
  }
  std::string One(const std::string& sql) {
    DbResult r = Sql(sql);
    EXPECT_EQ(r.status, DbStatus::kOk) << r.message;
    // Gives the first column of the first row, or an empty string when the result has no rows.
    return r.rows.empty() || r.rows[0].empty() ? "" : r.rows[0][0];
  }
  std::string Count(const std::string& table) { return One("SELECT COUNT(*) FROM `" + table + "`"); }
  void SaveProfile(const std::string& name, const std::vector<FieldMapping>& mappings, int policy,
                   int port_override = 0, bool odbc = false) {
    DatabaseProfile profile = odbc ? OdbcPeerProfile(peer_) : MySqlPeerProfile(peer_);
    if (port_override != 0) profile.port = port_override;
    profile.overwrite_days = policy;
    profile.mappings = mappings;
    ASSERT_TRUE(SaveDatabaseConfig(profile, name));
  }
  // A drive table mapped by serial and result.
  std::vector<FieldMapping> DriveMappings(const std::string& table) {
    return {{table, "sn", "varchar(64)", kDeviceFields, "Serial Number"},
            {table, "result", "varchar(32)", kDeviceFields, "Erasure Results"}};
  }
  int Process(const std::string& buffer) {
    message_.clear();
    // Runs the buffer as coming from system SYS1 and clears message_ first, so it only holds this
    // run's text. The tests below show the results: 0 when every group ran, 1 when the server was
    // unreachable, 2 when a statement failed or the profile was refused, and -1 for an empty
    // buffer.
    return ZPX_ProcessRemoteQuery("SYS1", buffer, message_);
  }
  std::string Log() { return ReadFile("HBserver.log"); }

  MariaDbPeer peer_;
  std::vector<std::string> tables_;
  std::string message_;
};

// Runs the same buffer twice. The first look-up finds no row, so the insert runs. The second finds
// recid 1, and under Always Update the update runs against that id. The end state is one row whose
// note is 'second'.
TEST_F(RemoteQueryPeerTest, Version2InsertsOnceThenUpdates) {
  HB_REQUIRE_MARIADB(peer_);
  std::string t = Make("v2", "sn VARCHAR(64), result VARCHAR(32), note VARCHAR(64)");
  SaveProfile("Bench", DriveMappings(t), kPolicyAlwaysUpdate);
  // The doubled quote is the SQL escaping of the serial WD-1'2.
  std::string buffer = Version2Buffer(
      "Bench", {{"SELECT recid FROM `" + t + "` WHERE `sn` = 'WD-1''2' ORDER BY recid DESC LIMIT 1",
                 "INSERT INTO `" + t + "` (`sn`,`result`,`note`) VALUES ('WD-1''2','PASSED','first')",
                 "UPDATE `" + t + "` SET `note` = 'second' WHERE recid ='XXXXX_YYYYY_ZZZZZ'"}});
  EXPECT_EQ(Process(buffer), 0) << message_;
  EXPECT_EQ(Process(buffer), 0) << message_;
  EXPECT_EQ(Count(t), "1");
  EXPECT_EQ(One("SELECT note FROM `" + t + "` WHERE sn = 'WD-1''2'"), "second");
}

TEST_F(RemoteQueryPeerTest, Version2ThroughOdbc) {
  HB_REQUIRE_MARIADB(peer_);
  std::string t = Make("v2odbc", "sn VARCHAR(64), result VARCHAR(32), note VARCHAR(64)");
  std::string bare = Make("v2odbcbare", "sn VARCHAR(64)", false);
  SaveProfile("Odbc", DriveMappings(t), kPolicyAlwaysUpdate, 0, true);
  // The names are bracket-quoted here, and on this ODBC profile they give the same
  // insert-then-update result as the backtick buffer.
  std::string buffer = Version2Buffer(
      "Odbc", {{"SELECT recid FROM [" + t + "] WHERE [sn] = 'A1' ORDER BY recid DESC",
                "INSERT INTO [" + t + "] ([sn],[note]) VALUES ('A1','first')",
                "UPDATE [" + t + "] SET [note] = 'second' WHERE recid ='XXXXX_YYYYY_ZZZZZ'"}});
  EXPECT_EQ(Process(buffer), 0) << message_;
  EXPECT_EQ(Process(buffer), 0) << message_;
  EXPECT_EQ(Count(t), "1");
  EXPECT_EQ(One("SELECT note FROM `" + t + "`"), "second");
  int status = -1;
  std::string message;
  // Against the table without recid the answer is "no_recid". Otherwise the answer is the row id
  // and the value joined by one space.
  EXPECT_EQ(RunRemoteStatement("Odbc", "SELECT recid FROM [" + bare + "]", true, status, message), "no_recid");
  EXPECT_EQ(RunRemoteStatement("Odbc", "SELECT recid, [note] FROM [" + t + "]", true, status, message), "1 second");
}

TEST_F(RemoteQueryPeerTest, Version2RowChoiceAndNeverUpdate) {
  HB_REQUIRE_MARIADB(peer_);
  std::string t = Make("v2rows", "sn VARCHAR(64), result VARCHAR(32), note VARCHAR(64)");
  SaveProfile("Bench", DriveMappings(t), kPolicyNeverUpdate);
  // Before each case the table holds A1 as recid 1 'PARTIAL' and recid 2 'PASSED'. The look-up
  // orders by recid DESC with LIMIT n. With LIMIT 2 the kept row is recid 1, which is PARTIAL, so
  // it is completed even under Never Update and the table stays at 2 rows. With LIMIT 1 the kept
  // row is recid 2, which has PASSED, so a third row is inserted.
  struct Case {
    const char* what;
    int limit;
    const char* updated;  // the row whose note changes ("" none)
    const char* rows_after;
  } cases[] = {
      {"second newest row is the PARTIAL one: it is completed", 2, "1", "2"},
      {"newest row PASSED under Never Update: a new row", 1, "", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // TRUNCATE also resets the auto-increment counter, so in every case the two seeded rows are
    // recid 1 and 2.
    ASSERT_EQ(Sql("TRUNCATE TABLE `" + t + "`").status, DbStatus::kOk);
    ASSERT_EQ(Sql("INSERT INTO `" + t + "` (sn, result, note) VALUES ('A1','PARTIAL','old'), ('A1','PASSED','old')").status,
              DbStatus::kOk);
    std::string buffer = Version2Buffer(
        "Bench", {{"SELECT recid,`result` FROM `" + t + "` WHERE `sn` = 'A1' ORDER BY recid DESC LIMIT " + std::to_string(c.limit),
                   "INSERT INTO `" + t + "` (`sn`,`result`,`note`) VALUES ('A1','PASSED','new')",
                   "UPDATE `" + t + "` SET `note` = 'new' WHERE recid ='XXXXX_YYYYY_ZZZZZ'"}});
    EXPECT_EQ(Process(buffer), 0) << message_;
    EXPECT_EQ(Count(t), c.rows_after);
    // Takes the smallest recid of 2 or less whose note became 'new', which is the seeded row that
    // was updated. An inserted row is recid 3 and falls outside the filter, and COALESCE turns
    // "none" into ''.
    EXPECT_EQ(One("SELECT COALESCE(MIN(recid), '') FROM `" + t + "` WHERE note = 'new' AND recid <= 2"), c.updated);
  }
}

TEST_F(RemoteQueryPeerTest, TableWithoutRecidIsInserted) {
  HB_REQUIRE_MARIADB(peer_);
  std::string t = Make("norecid", "sn VARCHAR(64), result VARCHAR(32)", false);
  SaveProfile("Bench", DriveMappings(t), kPolicyAlwaysUpdate);
  std::string buffer = Version2Buffer("Bench", {{"SELECT recid FROM `" + t + "` WHERE `sn` = 'A1' LIMIT 1",
                                                 "INSERT INTO `" + t + "` (`sn`,`result`) VALUES ('A1','PASSED')",
                                                 "UPDATE `" + t + "` SET `result` = 'x' WHERE recid ='XXXXX_YYYYY_ZZZZZ'"}});
  // The look-up fails for lack of recid, yet the group still succeeds by running its insert.
  EXPECT_EQ(Process(buffer), 0) << message_;
  EXPECT_EQ(Count(t), "1");
  int status = -1;
  std::string message;
  EXPECT_EQ(RunRemoteStatement("Bench", "SELECT recid FROM `" + t + "` WHERE `sn` = 'A1'", true, status, message),
            "no_recid");
}

TEST_F(RemoteQueryPeerTest, ClientStatementsOnTheNamedProfile) {
  HB_REQUIRE_MARIADB(peer_);
  std::string t = Make("fields", "sn VARCHAR(64), result VARCHAR(32)");
  SaveProfile("Bench", DriveMappings(t), kPolicyAlwaysUpdate);
  // Installs run_database_query in the client-link services. Every call names the profile to run
  // on.
  RegisterRemoteQueries();
  auto& query = GetClientLinkServices().run_database_query;
  // HB_EXECUTE_QUERY runs the statement; HB_GET_DATABASE_FIELD answers with row id and value.
  query("Bench", "INSERT INTO `" + t + "` (sn, result) VALUES ('A1', 'PASSED')");
  EXPECT_EQ(query("Bench", "SELECT recid, result FROM `" + t + "` WHERE sn = 'A1'"), "1 PASSED");
  EXPECT_EQ(query("Bench", "SELECT recid FROM `" + t + "` WHERE sn = 'A1'"), "1");
  // A profile name that climbs out of the Database folder gives an empty answer and leaves Bench
  // as the active profile.
  EXPECT_EQ(query("..\\Bench", "SELECT recid FROM `" + t + "`"), "");
  EXPECT_EQ(ProfileNameOf(ActiveDatabase()->path), "Bench");
}

TEST_F(RemoteQueryPeerTest, BufferNamingAnotherProfileSwitches) {
  HB_REQUIRE_MARIADB(peer_);
  std::string first = Make("first", "sn VARCHAR(64), result VARCHAR(32)");
  std::string second = Make("second", "sn VARCHAR(64), result VARCHAR(32)");
  SaveProfile("First", DriveMappings(first), kPolicyAlwaysUpdate);
  SaveProfile("Second", DriveMappings(second), kPolicyAlwaysUpdate);
  // LoadActiveDatabase returns 1 once First is loaded, so the buffer below has to switch profiles.
  ASSERT_EQ(LoadActiveDatabase("First"), 1);
  // The look-up finds no A1 row, so only the insert runs and the "unused" update is never
  // executed.
  std::string buffer = Version2Buffer("Second", {{"SELECT recid FROM `" + second + "` WHERE `sn` = 'A1' LIMIT 1",
                                                  "INSERT INTO `" + second + "` (`sn`) VALUES ('A1')", "unused"}});
  EXPECT_EQ(Process(buffer), 0) << message_;
  EXPECT_EQ(ProfileNameOf(ActiveDatabase()->path), "Second");
  EXPECT_NE(Log().find("Discarding First.  Loading Second"), std::string::npos);
  EXPECT_EQ(Count(second), "1");
  // A name that leaves the Database folder is refused, and the buffer kept for the operator.
  EXPECT_EQ(Process(Version2Buffer("..\\First", {})), 2);
  EXPECT_EQ(Process(Version2Buffer("Missing", {})), 2);
  EXPECT_EQ(ProfileNameOf(ActiveDatabase()->path), "Second");
}

TEST_F(RemoteQueryPeerTest, WorstStatusOfTheStatements) {
  HB_REQUIRE_MARIADB(peer_);
  std::string t = Make("worst", "sn VARCHAR(64), result VARCHAR(32)");
  SaveProfile("Bench", DriveMappings(t), kPolicyAlwaysUpdate);
  // Every look-up reads the existing table, so only the insert can fail, and it does so when it
  // names a table that does not exist.
  auto group = [&](const std::string& sn, const std::string& table) {
    return RemoteTableStatements{"SELECT recid FROM `" + t + "` WHERE `sn` = '" + sn + "' LIMIT 1",
                                 "INSERT INTO `" + table + "` (`sn`) VALUES ('" + sn + "')", "unused"};
  };
  std::string buffer = Version2Buffer("Bench", {group("A1", t), group("A2", t + "_missing"), group("A3", t)});
  // The middle group's insert fails. The run reports 2 and names the missing table, yet the groups
  // before and after it still insert, which leaves 2 rows.
  EXPECT_EQ(Process(buffer), 2);
  EXPECT_NE(message_.find("_missing"), std::string::npos) << message_;
  EXPECT_EQ(Count(t), "2");
  // With the server unreachable every form of buffer is retried later.
  SaveProfile("Down", DriveMappings(t), kPolicyAlwaysUpdate, TestPorts());
  // Version-2 and version-1 buffers alike give 1 when the server cannot be reached.
  EXPECT_EQ(Process(Version2Buffer("Down", {group("A4", t)})), 1);
  EXPECT_EQ(Process("[DATABASE]\nTEMPLATE = \"Down\"\nVERSION = 1\n[DEVICE]\nCOUNT = 1\nQSN0 = \"A4\"\nQNEW0 = \"x\"\n"), 1);
  EXPECT_EQ(Process(""), -1);
}

TEST_F(RemoteQueryPeerTest, OlderBufferSystemComponentsAndDevices) {
  HB_REQUIRE_MARIADB(peer_);
  std::string sys = Make("sys", "ssn VARCHAR(64), maker VARCHAR(64)");
  std::string parts = Make("parts", "ssn VARCHAR(64), kind VARCHAR(64)");
  std::string drives = Make("drives", "model VARCHAR(64), sn VARCHAR(64), note VARCHAR(64)");
  // Maps a system table and a component table on the system serial, and a drive table on model and
  // serial.
  SaveProfile("Older",
              {{sys, "ssn", "varchar(64)", kSystemFields, "System Serial Number"},
               {sys, "maker", "varchar(64)", kSystemFields, "System Manufacturer"},
               {parts, "ssn", "varchar(64)", kSystemFields, "System Serial Number"},
               {parts, "kind", "varchar(64)", kSystemFields, "Component Type"},
               {drives, "model", "varchar(64)", kDeviceFields, "Model"},
               {drives, "sn", "varchar(64)", kDeviceFields, "Serial Number"}},
              kPolicyAlwaysUpdate);
  // Builds a version-1 buffer with [SYSTEM], [COMPONENT] and [DEVICE] sections, each with a COUNT
  // and indexed Q keys. The system update ends in "recid =" with nothing after it. The first
  // device's placeholder is unquoted and the second's is quoted. QSN1 is empty, and D2 appears
  // only in QNEW1, after a model value that holds a comma.
  auto buffer = [&](const std::string& note) {
    return "[DATABASE]\nTEMPLATE = \"Older\"\nVERSION = 1\n"
           "[SYSTEM]\nCOUNT = 1\n"
           "QNEW0 = \"INSERT INTO `" + sys + "` (`ssn`,`maker`) VALUES ('SYS1','" + note + "')\"\n"
           "QUPDATE0 = \"UPDATE `" + sys + "` SET `maker` = '" + note + "' WHERE recid =\"\n"
           "[COMPONENT]\nCOUNT = 2\n"
           "QNEW0 = \"INSERT INTO `" + parts + "` (`ssn`,`kind`) VALUES ('SYS1','Wifi')\"\n"
           "QNEW1 = \"INSERT INTO `" + parts + "` (`ssn`,`kind`) VALUES ('SYS1','Camera')\"\n"
           "[DEVICE]\nCOUNT = 2\n"
           "QSN0 = \"D1\"\n"
           "QNEW0 = \"INSERT INTO `" + drives + "` (`model`,`sn`,`note`) VALUES ('WD','D1','" + note + "')\"\n"
           "QUPDATE0 = \"UPDATE `" + drives + "` SET `note` = '" + note + "' WHERE recid = XXXXX_YYYYY_ZZZZZ\"\n"
           "QSN1 = \"\"\n"
           "QNEW1 = \"INSERT INTO `" + drives + "` (`model`,`sn`,`note`) VALUES ('WD, Blue','D2','" + note + "')\"\n"
           "QUPDATE1 = \"UPDATE `" + drives + "` SET `note` = '" + note + "' WHERE recid ='XXXXX_YYYYY_ZZZZZ'\"\n";
  };
  // After two runs the system row is updated in place, components stay at two rows, and both
  // drives are updated. The log shows serial D2 found at recid 2 even though QSN1 was empty.
  EXPECT_EQ(Process(buffer("one")), 0) << message_;
  EXPECT_EQ(Process(buffer("two")), 0) << message_;
  EXPECT_EQ(Count(sys), "1");
  EXPECT_EQ(One("SELECT maker FROM `" + sys + "`"), "two");
  EXPECT_EQ(Count(parts), "2");
  EXPECT_EQ(Count(drives), "2");
  EXPECT_EQ(One("SELECT GROUP_CONCAT(note ORDER BY sn) FROM `" + drives + "`"), "two,two");
  std::string log = Log();
  EXPECT_NE(log.find("SN SYS1 at recid 1 of table '" + sys + "' will be updated"), std::string::npos);
  EXPECT_NE(log.find("Device SN D2 at recid 2 of table '" + drives + "' will be updated"), std::string::npos);
  EXPECT_NE(log.find("leaving function"), std::string::npos);
}

}  // namespace
