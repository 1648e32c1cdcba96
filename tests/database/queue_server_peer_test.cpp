// The real server's deferred queue against the private MariaDB server: clients upload
// version-2 buffers while the database is down and while the server is killed, on arrival and
// while it delivers; after each restart every acknowledged row ends up in its table once.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "clientlink/commands.h"
#include "clientlink/link_client.h"
#include "database/db_backend.h"
#include "database/db_profile.h"
#include "database/mariadb_peer.h"
#include "support/peer_process.h"
#include "support/server_process.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"
#include "support/wait_until.h"

namespace {

constexpr int kClients = 4;

class QueueServerPeerTest : public TempFolderTest {
 protected:
  void TearDown() override {
    StopClients();
    if (server_) server_->Stop(SIGTERM);
    server_.reset();
    if (!table_.empty()) Sql("DROP TABLE IF EXISTS `" + table_ + "`");
    TempFolderTest::TearDown();
  }

  DbResult Sql(const std::string& sql) {
    DbResult failure;
    auto db = ZPX_DB_Init(MySqlPeerProfile(peer_), "QueueServerPeerTest", failure);
    if (db == nullptr) return failure;
    return db->Run({sql, {}}, 100000);
  }
  std::vector<std::string> Column(const std::string& sql) {
    DbResult r = Sql(sql);
    EXPECT_EQ(r.status, DbStatus::kOk) << r.message;
    std::vector<std::string> values;
    for (const auto& row : r.rows) values.push_back(row.empty() ? "" : row[0]);
    return values;
  }
  size_t Delivered() { return std::stoul(Column("SELECT COUNT(DISTINCT sn) FROM `" + table_ + "`").at(0)); }
  // Acknowledged rows not in the table yet. Rows of entries stored but never acknowledged
  // (a client cut before the answer) arrive too, so a count of rows cannot tell.
  size_t Undelivered() {
    std::vector<std::string> column = Column("SELECT sn FROM `" + table_ + "`");
    std::set<std::string> rows(column.begin(), column.end());
    std::lock_guard<std::mutex> lock(mutex_);
    size_t missing = 0;
    for (const std::string& sn : acknowledged_) missing += rows.count(sn) == 0 ? 1 : 0;
    return missing;
  }

  void StartServer() {
    server_ = std::make_unique<ServerProcess>(folder_);
    ASSERT_TRUE(server_->Started());
    ASSERT_TRUE(server_->WaitForLog("Enabling HBserver sockets\n", 30000)) << server_->Log();
  }

  // The database "comes back": a relay from the profile's port to the peer's.
  void StartRelay() {
    relay_.Start({"sh", "-c",
                  "echo ready; exec socat TCP-LISTEN:" + std::to_string(relay_port_) +
                      ",bind=127.0.0.1,reuseaddr,fork TCP:127.0.0.1:" + std::to_string(peer_.port)},
                 "ready");
    ASSERT_TRUE(WaitUntil([&] {
      LinkClient probe;
      return probe.Connect("127.0.0.1", relay_port_, 100);
    }));
  }

  std::string Buffer(const std::string& sn) {
    const std::string t = "`" + table_ + "`";
    return "[DATABASE]\r\nTEMPLATE = \"QueueTest\"\r\nVERSION = 2\r\nTABLECOUNT = 1\r\n"
           "SQL_0_TEST   = \"SELECT recid FROM " + t + " WHERE `sn` = '" + sn + "' ORDER BY recid DESC LIMIT 1\"\r\n"
           "SQL_0_UPDATE = \"UPDATE " + t + " SET `result` = 'PASSED' WHERE recid ='XXXXX_YYYYY_ZZZZZ'\"\r\n"
           "SQL_0_NEW    = \"INSERT INTO " + t + " (`sn`,`result`) VALUES ('" + sn + "','PASSED')\"\r\n";
  }

  // One upload; true when the server answered "0000" (the client counts it delivered).
  bool Upload(int port, const std::string& sn) {
    LinkClient client;
    if (!client.Connect("127.0.0.1", port, 1000)) return false;
    std::string data = Buffer(sn);
    client.SendNumber(HB_DATABASE_UPLOAD);
    client.SendText(sn);
    client.SendText(std::to_string(data.size()));
    client.Send(data);
    std::optional<std::string> ack = client.ReceiveText(5000);
    std::optional<std::string> done = client.ReceiveText(5000);
    client.SendNumber(500);
    return ack == "1" && done == "0000";
  }

  // Clients upload on the server's ports until told to stop.
  void StartClients(const std::string& round) {
    stop_clients_ = false;
    for (int c = 0; c < kClients; ++c) {
      clients_.emplace_back([this, c, round, port = server_->LinkPort() + c] {
        for (int i = 0; !stop_clients_; ++i) {
          std::string sn = round + "-" + std::to_string(c) + "-" + std::to_string(i);
          if (Upload(port, sn)) {
            std::lock_guard<std::mutex> lock(mutex_);
            acknowledged_.insert(sn);
          }
        }
      });
    }
  }
  void StopClients() {
    stop_clients_ = true;
    for (std::thread& t : clients_) t.join();
    clients_.clear();
  }
  size_t Acknowledged() {
    std::lock_guard<std::mutex> lock(mutex_);
    return acknowledged_.size();
  }

  MariaDbPeer peer_;
  std::string table_;
  int relay_port_ = 0;
  Peer relay_;
  std::unique_ptr<ServerProcess> server_;
  std::vector<std::thread> clients_;
  std::atomic<bool> stop_clients_{false};
  std::mutex mutex_;
  std::set<std::string> acknowledged_;
};

TEST_F(QueueServerPeerTest, EveryAcknowledgedRowOnceThroughKillsAndADatabaseThatWasDown) {
  HB_REQUIRE_MARIADB(peer_);
  table_ = UniqueTableName("queue");
  ASSERT_EQ(Sql("CREATE TABLE `" + table_ + "` (recid INT AUTO_INCREMENT PRIMARY KEY, sn VARCHAR(64), "
                "result VARCHAR(32))").status, DbStatus::kOk);
  relay_port_ = TestPorts();
  DatabaseProfile profile = MySqlPeerProfile(peer_);
  profile.port = relay_port_;  // nothing listens there yet: the database is down
  profile.mappings = {{table_, "sn", "varchar(64)", kDeviceFields, "Serial Number"}};
  ASSERT_TRUE(SaveDatabaseConfig(profile, "QueueTest"));
  WriteFile("config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = 1\n");
  WriteFile("HBPXEwin.hb", "HB server configured");

  // Killed while uploads arrive.
  StartServer();
  StartClients("A");
  ASSERT_TRUE(WaitUntil([&] { return Acknowledged() >= 40; }, 60000));
  server_->Stop(SIGKILL);
  StopClients();

  // More uploads while the database is still down; the first buffer is kept after its attempts.
  StartServer();
  StartClients("B");
  ASSERT_TRUE(WaitUntil([&] { return Acknowledged() >= 150; }, 60000));
  StopClients();
  ASSERT_TRUE(server_->WaitForLog("DBUpload retry 4\n", 30000));
  EXPECT_EQ(Delivered(), 0u);

  // The database comes back; the server is killed while it delivers.
  StartRelay();
  ASSERT_TRUE(WaitUntil([&] { return Delivered() >= 5; }, 60000)) << server_->Log();
  server_->Stop(SIGKILL);
  // Delivery may have finished just before the kill on a fast machine: what is left over is
  // what the restart must take up.
  const bool left_over = Undelivered() > 0;

  StartServer();
  ASSERT_TRUE(WaitUntil([&] { return Undelivered() == 0; }, 120000)) << Undelivered();
  std::set<std::string> rows;
  for (const std::string& sn : Column("SELECT sn FROM `" + table_ + "`")) EXPECT_TRUE(rows.insert(sn).second) << sn;
  for (const std::string& sn : acknowledged_) EXPECT_EQ(rows.count(sn), 1u) << sn;
  if (left_over) {
    EXPECT_NE(server_->Log().find("entries taken up from the last run"), std::string::npos);
  }
}

}  // namespace
