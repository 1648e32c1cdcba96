// The MySQL connector against the private MariaDB server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "database/db_backend.h"
#include "database/mariadb_peer.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

// Each test connects to the peer with a MySQL profile, and TearDown drops the last table the test
// made.
class MySqlConnectorTest : public TempFolderTest {
 protected:
  // EXPECT_NE does not stop the test, so callers must check the returned pointer themselves.
  std::unique_ptr<DbConnection> Connect() {
    DbResult failure;
    auto connection = ZPX_DB_Init(MySqlPeerProfile(peer_), "MySqlConnectorTest", failure);
    EXPECT_NE(connection, nullptr) << failure.message;
    return connection;
  }
  // A table of its own, dropped at the end of the test.
  std::string MakeTable(DbConnection& db, const std::string& columns) {
    // The name is kept so TearDown can drop the table even when the test fails midway. A second
    // call would replace it.
    table_ = UniqueTableName("mysql_conn");
    EXPECT_EQ(db.Run({"CREATE TABLE `" + table_ + "` (" + columns + ")", {}}).status, DbStatus::kOk);
    return table_;
  }
  // Opens its own connection because the test's connection may be null or already released.
  // Failures to connect or to drop are ignored.
  void TearDown() override {
    if (!table_.empty()) {
      DbResult failure;
      if (auto db = ZPX_DB_Init(MySqlPeerProfile(peer_), "cleanup", failure)) {
        db->Run({"DROP TABLE IF EXISTS `" + table_ + "`", {}});
      }
    }
    TempFolderTest::TearDown();
  }
  MariaDbPeer peer_;
  std::string table_;
};

SqlValue Text(const std::string& text) { return {SqlValue::kText, text}; }

TEST_F(MySqlConnectorTest, BoundValuesAreStoredAndReadBackVerbatim) {
  HB_REQUIRE_MARIADB(peer_);
  auto db = Connect();
  ASSERT_NE(db, nullptr);
  std::string table = MakeTable(*db, "id INT PRIMARY KEY, v TEXT NULL, n INT NULL");
  // Quotes, backslashes, injection-like text, multibyte and astral characters, a 1023-byte value,
  // an empty string, a bare '?' and a backtick must all survive binding unchanged.
  const std::string values[] = {
      "WD-1'2",         "say \"hi\"",      "C:\\path\\", "ends with \\", "x' OR '1'='1",
      "Grüße – 日本 🙂", std::string(1023, 'a') + "", "",            "?", "`; DROP TABLE x; --",
  };
  int id = 0;
  for (const auto& value : values) {
    SqlStatement insert{"INSERT INTO `" + table + "` (id, v, n) VALUES (?, ?, ?)",
                        {{SqlValue::kNumber, std::to_string(++id)}, Text(value), {SqlValue::kNumber, "-7"}}};
    ASSERT_EQ(db->Run(insert).status, DbStatus::kOk) << value;
  }
  // Row 100 holds SQL NULL in both bound columns.
  db->Run({"INSERT INTO `" + table + "` (id, v, n) VALUES (?, ?, ?)",
           {{SqlValue::kNumber, "100"}, {SqlValue::kNull, ""}, {SqlValue::kNull, ""}}});

  id = 0;
  for (const auto& value : values) {
    // Looked up by the value itself, as the writers find an existing row.
    DbResult found = db->Run({"SELECT id, v, n FROM `" + table + "` WHERE v = ?", {Text(value)}});
    ASSERT_EQ(found.status, DbStatus::kOk);
    // There must be exactly one row per value. The empty string matches only its own row, not row
    // 100's NULL.
    ASSERT_EQ(found.rows.size(), 1u) << value;
    EXPECT_EQ(found.rows[0], (std::vector<std::string>{std::to_string(++id), value, "-7"}));
  }
  // The second argument caps the rows read, so of the eleven rows only ids 100 and 10 come back.
  DbResult all = db->Run({"SELECT v, n FROM `" + table + "` ORDER BY id DESC", {}}, 2);
  ASSERT_EQ(all.rows.size(), 2u);
  // NULL columns are returned as empty strings.
  EXPECT_EQ(all.rows[0], (std::vector<std::string>{"", ""}));
  EXPECT_EQ(all.rows[1][0], "`; DROP TABLE x; --");
}

TEST_F(MySqlConnectorTest, ConnectionAndQueryErrorsAreTold) {
  HB_REQUIRE_MARIADB(peer_);
  DatabaseProfile unreachable = MySqlPeerProfile(peer_);
  unreachable.port = TestPorts();
  DbResult failure;
  EXPECT_EQ(ZPX_DB_Init(unreachable, "WrongPort", failure), nullptr);
  EXPECT_EQ(failure.status, DbStatus::kConnectionError);
  EXPECT_FALSE(failure.message.empty());

  DatabaseProfile refused = MySqlPeerProfile(peer_);
  refused.password = "wrong";
  // A rejected password is also a connection error, not a query error.
  EXPECT_EQ(ZPX_DB_Init(refused, "WrongPassword", failure), nullptr);
  EXPECT_EQ(failure.status, DbStatus::kConnectionError);

  auto db = Connect();
  ASSERT_NE(db, nullptr);
  std::string table = MakeTable(*db, "id INT");
  const SqlStatement bad[] = {
      {"SELECT nosuchcolumn FROM `" + table + "`", {}},
      {"SELECT nosuchcolumn FROM `" + table + "` WHERE id = ?", {{SqlValue::kNumber, "1"}}},
  };
  for (const auto& statement : bad) {
    DbResult result = db->Run(statement);
    EXPECT_EQ(result.status, DbStatus::kQueryError);
    // 1054 is the server's unknown-column error, passed through whether or not the statement had
    // bound values.
    EXPECT_EQ(result.error_number, 1054u);
    EXPECT_NE(result.message.find("nosuchcolumn"), std::string::npos) << result.message;
  }
  // One call runs one statement: a second one after ';' is refused, not run.
  EXPECT_EQ(db->Run({"INSERT INTO `" + table + "` VALUES (1); DROP TABLE `" + table + "`", {}}).status,
            DbStatus::kQueryError);
  // A count of 0 shows that even the INSERT before the ';' did not run.
  EXPECT_EQ(db->Run({"SELECT COUNT(*) FROM `" + table + "`", {}}).rows.at(0).at(0), "0");

  std::string log = ReadFile("HBserver.log");
  // Failures are logged under the name given at init, and the logged query shows the bound 1 in
  // place of '?'.
  EXPECT_NE(log.find("WrongPort -> MySQL Failed to connect: "), std::string::npos) << log;
  EXPECT_NE(log.find("MySqlConnectorTest -> MySQL Failed to Query: Unknown column 'nosuchcolumn'"),
            std::string::npos);
  EXPECT_NE(log.find("WHERE id = 1\n"), std::string::npos);
}

// Needs no peer, since the test opens its own listener.
TEST_F(MySqlConnectorTest, ASilentServerEndsTheConnectAfterTheTimeOut) {
  // A listener that never accepts: the TCP connection is made, the greeting never comes.
  int port = TestPorts();
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes the TCP handshake into the backlog even though accept is never called. So
  // the connect succeeds and only the server greeting is missing.
  ASSERT_EQ(::listen(listener, 4), 0);

  DatabaseProfile silent;
  silent.server = "127.0.0.1";
  silent.port = port;
  silent.user = "hb";
  auto start = std::chrono::steady_clock::now();
  DbResult failure;
  EXPECT_EQ(ZPX_DB_Init(silent, "Silent", failure), nullptr);
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(failure.status, DbStatus::kConnectionError);
  // The connect must neither fail at once nor wait without limit.
  EXPECT_GE(seconds.count(), 9);
  EXPECT_LE(seconds.count(), 40);
  ::close(listener);
}

TEST_F(MySqlConnectorTest, TablesAndColumnsAreListed) {
  HB_REQUIRE_MARIADB(peer_);
  auto db = Connect();
  ASSERT_NE(db, nullptr);
  std::string table = MakeTable(*db, "recid INT AUTO_INCREMENT PRIMARY KEY, serial VARCHAR(64), made DATETIME");
  auto tables = db->Tables();
  EXPECT_NE(std::find(tables.begin(), tables.end(), table), tables.end());
  auto columns = db->Columns(table);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].name, "recid");
  // Types come back in the server's own spelling, display width included.
  EXPECT_EQ(columns[0].type, "int(11)");
  EXPECT_EQ(columns[1].name, "serial");
  EXPECT_EQ(columns[1].type, "varchar(64)");
  EXPECT_EQ(columns[2].type, "datetime");
  // A name containing a backtick gives an empty list instead of an error.
  EXPECT_TRUE(db->Columns("no`such").empty());
}

}  // namespace
