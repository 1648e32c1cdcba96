// Both connectors against the private MariaDB server: MySQL directly, SQL Server's ODBC
// path through the server's ODBC data source (which runs each session in sql_mode MSSQL).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "database/db_backend.h"
#include "database/mariadb_peer.h"
#include "support/silent_server.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

// Both helpers carry the value as a string; only the kind differs, kText or kNumber.
SqlValue Text(const std::string& text) { return {SqlValue::kText, text}; }
SqlValue Number(const std::string& text) { return {SqlValue::kNumber, text}; }

// Pairs the suffix used in the instantiated test names with the function that builds a profile
// pointing at the peer.
struct Connector {
  const char* name;
  DatabaseProfile (*profile)(const MariaDbPeer&);
};

class ConnectorTest : public TempFolderTest, public ::testing::WithParamInterface<Connector> {
 protected:
  // The profile is rebuilt from the peer on every call, so TearDown's cleanup connection uses the
  // same settings as the test.
  DatabaseProfile Profile() { return GetParam().profile(peer_); }
  std::unique_ptr<DbConnection> Connect() {
    DbResult failure;
    // The second argument names the caller, and it reappears as the "ConnectorTest -> " prefix of
    // failures in HBserver.log.
    auto connection = ZPX_DB_Init(Profile(), "ConnectorTest", failure);
    // EXPECT rather than ASSERT, so a failed connect returns nullptr and each test stops on its
    // own ASSERT_NE.
    EXPECT_NE(connection, nullptr) << failure.message;
    return connection;
  }
  // A table of its own, dropped at the end of the test.
  std::string MakeTable(DbConnection& db, const std::string& columns) {
    // Kept in table_ so that TearDown drops it even when the test stops part-way.
    table_ = UniqueTableName("conn");
    EXPECT_EQ(db.Run({"CREATE TABLE " + table_ + " (" + columns + ")", {}}).status, DbStatus::kOk);
    return table_;
  }
  void TearDown() override {
    if (!table_.empty()) {
      DbResult failure;
      // Connects anew because the test's connection was a local of the test body and is gone by
      // now; a failed connect simply skips the drop.
      if (auto db = ZPX_DB_Init(Profile(), "cleanup", failure)) db->Run({"DROP TABLE IF EXISTS " + table_, {}});
    }
    TempFolderTest::TearDown();
  }
  MariaDbPeer peer_;
  std::string table_;
};

// The lambda turns each parameter's name into the instance suffix, giving names ending in /MySql
// and /Odbc.
INSTANTIATE_TEST_SUITE_P(Peer, ConnectorTest,
                         ::testing::Values(Connector{"MySql", MySqlPeerProfile}, Connector{"Odbc", OdbcPeerProfile}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ConnectorTest, BoundValuesAreStoredAndReadBackVerbatim) {
  HB_REQUIRE_MARIADB(peer_);
  auto db = Connect();
  ASSERT_NE(db, nullptr);
  std::string table = MakeTable(*db, "id INT PRIMARY KEY, v TEXT NULL, n INT NULL");
  // Quotes, backslashes, injection-like text, multibyte UTF-8, 1023 bytes, an empty string, a lone
  // "?" and a backtick must each come back byte for byte, which holds only if values are bound
  // rather than spliced into the SQL.
  const std::string values[] = {
      "WD-1'2", "say \"hi\"", "C:\\path\\", "ends with \\", "x' OR '1'='1", "Grüße – 日本 🙂",
      std::string(1023, 'a'), "", "?", "`; DROP TABLE x; --",
  };
  int id = 0;
  for (const auto& value : values) {
    SqlStatement insert{"INSERT INTO " + table + " (id, v, n) VALUES (?, ?, ?)",
                        {Number(std::to_string(++id)), Text(value), Number("-7")}};
    ASSERT_EQ(db->Run(insert).status, DbStatus::kOk) << value;
  }
  // Row 100 holds SQL NULL in both columns; the rows read back show such columns as empty strings.
  ASSERT_EQ(db->Run({"INSERT INTO " + table + " (id, v, n) VALUES (?, ?, ?)",
                     {Number("100"), {SqlValue::kNull, ""}, {SqlValue::kNull, ""}}})
                .status,
            DbStatus::kOk);

  id = 0;
  for (const auto& value : values) {
    // Looked up by the value itself, as the writers find an existing row.
    DbResult found = db->Run({"SELECT id, v, n FROM " + table + " WHERE v = ?", {Text(value)}});
    ASSERT_EQ(found.status, DbStatus::kOk);
    ASSERT_EQ(found.rows.size(), 1u) << value;
    // The INT column comes back as the text "-7"; every cell in rows is a string.
    EXPECT_EQ(found.rows[0], (std::vector<std::string>{std::to_string(++id), value, "-7"}));
  }
  // The second argument caps the rows at 2: id 100 with its NULLs first, then id 10, the last
  // value inserted.
  DbResult newest = db->Run({"SELECT v, n FROM " + table + " ORDER BY id DESC", {}}, 2);
  ASSERT_EQ(newest.rows.size(), 2u);
  EXPECT_EQ(newest.rows[0], (std::vector<std::string>{"", ""}));
  EXPECT_EQ(newest.rows[1][0], "`; DROP TABLE x; --");
  // An UPDATE that matches no row (id 999) still reports kOk.
  EXPECT_EQ(db->Run({"UPDATE " + table + " SET n = 1 WHERE id = ?", {Number("999")}}).status, DbStatus::kOk);
}

TEST_P(ConnectorTest, QueryErrorsAreToldWithTheServersNumberAndText) {
  HB_REQUIRE_MARIADB(peer_);
  auto db = Connect();
  ASSERT_NE(db, nullptr);
  std::string table = MakeTable(*db, "id INT");
  // The same unknown column is used with and without bound parameters, so both kinds of statement
  // must report the server's error.
  const SqlStatement bad[] = {
      {"SELECT nosuchcolumn FROM " + table, {}},
      {"SELECT nosuchcolumn FROM " + table + " WHERE id = ?", {Number("1")}},
  };
  for (const auto& statement : bad) {
    DbResult result = db->Run(statement);
    EXPECT_EQ(result.status, DbStatus::kQueryError);
    // 1054 is the MySQL/MariaDB number for an unknown column; it must pass through both connectors
    // unchanged.
    EXPECT_EQ(result.error_number, 1054u);
    EXPECT_NE(result.message.find("nosuchcolumn"), std::string::npos) << result.message;
  }
  std::string log = ReadFile("HBserver.log");
  // The log prefix is the caller name given to ZPX_DB_Init, followed by "MySQL" or "SQL" depending
  // on the connector.
  EXPECT_NE(log.find("ConnectorTest -> " + std::string(GetParam().name == std::string("MySql") ? "MySQL" : "SQL") +
                     " Failed to Query: "),
            std::string::npos)
      << log;
  // The logged statement shows the bound value written into the text, so "WHERE id = ?" appears as
  // "WHERE id = 1".
  EXPECT_NE(log.find("WHERE id = 1\n"), std::string::npos);
}

TEST_P(ConnectorTest, ASessionTheServerEndedIsAConnectionError) {
  HB_REQUIRE_MARIADB(peer_);
  auto db = Connect();
  ASSERT_NE(db, nullptr);
  // The server's id for db's own session, which a second connection then ends with KILL.
  DbResult id = db->Run({"SELECT CONNECTION_ID()", {}});
  ASSERT_EQ(id.rows.size(), 1u);
  auto killer = Connect();
  ASSERT_NE(killer, nullptr);
  ASSERT_EQ(killer->Run({"KILL " + id.rows[0][0], {}}).status, DbStatus::kOk);
  // After the KILL, both a plain and a bound statement report kConnectionError, never kQueryError.
  EXPECT_EQ(db->Run({"SELECT 1", {}}).status, DbStatus::kConnectionError);
  EXPECT_EQ(db->Run({"SELECT ?", {Number("1")}}).status, DbStatus::kConnectionError);
}

TEST_P(ConnectorTest, TablesAndColumnsAreListed) {
  HB_REQUIRE_MARIADB(peer_);
  auto db = Connect();
  ASSERT_NE(db, nullptr);
  // Columns must come back in the order they are defined, with type names in lower case.
  std::string table = MakeTable(*db, "recid INT AUTO_INCREMENT PRIMARY KEY, serial VARCHAR(64), made DATETIME");
  auto tables = db->Tables();
  EXPECT_NE(std::find(tables.begin(), tables.end(), table), tables.end());
  auto columns = db->Columns(table);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].name, "recid");
  // rfind at position 0 is a prefix test, so any type text starting with "int" is accepted.
  EXPECT_EQ(columns[0].type.rfind("int", 0), 0u) << columns[0].type;
  EXPECT_EQ(columns[1].name, "serial");
  EXPECT_EQ(columns[1].type, "varchar(64)");
  EXPECT_EQ(columns[2].type, "datetime");
  // A table name containing a backtick yields an empty list rather than an error.
  EXPECT_TRUE(db->Columns("no`such").empty());
}

// The cases of one connector only.
using MySqlConnector = TempFolderTest;
using OdbcConnector = TempFolderTest;

TEST_F(MySqlConnector, UnreachableAndRefusedServersAreConnectionErrors) {
  MariaDbPeer peer;
  HB_REQUIRE_MARIADB(peer);
  DatabaseProfile unreachable = MySqlPeerProfile(peer);
  unreachable.port = TestPorts();
  DatabaseProfile refused = MySqlPeerProfile(peer);
  // The right host and port with a wrong password; like the unreachable profile, it must fail at
  // init with kConnectionError and a message.
  refused.password = "wrong";
  for (const auto& profile : {unreachable, refused}) {
    DbResult failure;
    EXPECT_EQ(ZPX_DB_Init(profile, "MySqlConnector", failure), nullptr);
    EXPECT_EQ(failure.status, DbStatus::kConnectionError);
    EXPECT_FALSE(failure.message.empty());
  }
}

TEST_F(MySqlConnector, OneCallRunsOneStatement) {
  MariaDbPeer peer;
  HB_REQUIRE_MARIADB(peer);
  DbResult failure;
  auto db = ZPX_DB_Init(MySqlPeerProfile(peer), "MySqlConnector", failure);
  ASSERT_NE(db, nullptr);
  std::string table = UniqueTableName("multi");
  ASSERT_EQ(db->Run({"CREATE TABLE " + table + " (id INT)", {}}).status, DbStatus::kOk);
  // Two statements in one call fail as a whole: the INSERT is not applied, the count stays "0",
  // and the table still exists for the COUNT.
  EXPECT_EQ(db->Run({"INSERT INTO " + table + " VALUES (1); DROP TABLE " + table, {}}).status,
            DbStatus::kQueryError);
  EXPECT_EQ(db->Run({"SELECT COUNT(*) FROM " + table, {}}).rows.at(0).at(0), "0");
  // Cleanup only; the result is not checked.
  db->Run({"DROP TABLE " + table, {}});
}

// The connect gives up as a connection error after about the 10-s time-out.
void ExpectConnectTimeOut(const DatabaseProfile& profile) {
  auto start = std::chrono::steady_clock::now();
  DbResult failure;
  EXPECT_EQ(ZPX_DB_Init(profile, "Silent", failure), nullptr);
  // duration_cast truncates, so 9.9 s counts as 9; the accepted window is 9 to 40 whole seconds.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(failure.status, DbStatus::kConnectionError) << failure.message;
  EXPECT_GE(seconds.count(), 9);
  EXPECT_LE(seconds.count(), 40);
}

TEST_F(MySqlConnector, ASilentServerEndsTheConnectAfterTheTimeOut) {
  SilentServer server;
  DatabaseProfile silent;
  silent.server = "127.0.0.1";
  silent.port = server.port;
  silent.user = "hb";
  ExpectConnectTimeOut(silent);
}

TEST_F(OdbcConnector, SessionsRunTheDataSourcesStatementSoBracketedNamesWork) {
  MariaDbPeer peer;
  HB_REQUIRE_MARIADB(peer);
  DbResult failure;
  auto db = ZPX_DB_Init(OdbcPeerProfile(peer), "OdbcConnector", failure);
  ASSERT_NE(db, nullptr) << failure.message;
  std::string table = UniqueTableName("bracket");
  // Square-bracketed names, including one with a space, are accepted because the data source runs
  // each session in MSSQL mode.
  ASSERT_EQ(db->Run({"CREATE TABLE [" + table + "] ([recid] INT, [Serial Number] VARCHAR(64))", {}}).status,
            DbStatus::kOk);
  EXPECT_EQ(db->Run({"INSERT INTO [" + table + "] ([recid], [Serial Number]) VALUES (?, ?)",
                     {Number("1"), Text("WD-1'2")}})
                .status,
            DbStatus::kOk);
  DbResult found = db->Run({"SELECT [recid] FROM [" + table + "] WHERE [Serial Number] = ?", {Text("WD-1'2")}});
  // The quote in the serial matches through the bound parameter, and the single row's recid comes
  // back as the text "1".
  EXPECT_EQ(found.rows, (std::vector<std::vector<std::string>>{{"1"}}));
  db->Run({"DROP TABLE [" + table + "]", {}});
  // ZPX_DB_Init logs this line on a successful connect.
  EXPECT_NE(ReadFile("HBserver.log").find("ZPX_DB_Init: Success!\n"), std::string::npos);
}

TEST_F(OdbcConnector, AnUnknownDataSourceIsAConnectionError) {
  MariaDbPeer peer;
  HB_REQUIRE_MARIADB(peer);
  DatabaseProfile profile = OdbcPeerProfile(peer);
  profile.server = "no_such_dsn";
  DbResult failure;
  EXPECT_EQ(ZPX_DB_Init(profile, "OdbcConnector", failure), nullptr);
  EXPECT_EQ(failure.status, DbStatus::kConnectionError);
  // IM002 is the ODBC SQLSTATE for a data source name that is not found; the driver manager's
  // message is passed through.
  EXPECT_NE(failure.message.find("IM002"), std::string::npos) << failure.message;
}

}  // namespace
