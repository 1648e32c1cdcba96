// db-export and the server's upload steps against the MariaDB peer: the real binary writing
// device logs, and the Chromebook and system-report steps queueing a system while the
// database is down and writing it while it is up.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chromebook/end_of_run.h"
#include "chromebook/run_context.h"
#include "database/active_database.h"
#include "database/db_backend.h"
#include "database/db_export_command.h"
#include "database/db_profile.h"
#include "database/mariadb_peer.h"
#include "database/table_model.h"
#include "export_logs_fixture.h"
#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "reports/report_collection.h"
#include "reports/report_generation.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

// The peer tables a test creates, named uniquely and dropped in TearDown.
struct ExportTables {
  std::string drive, system;
};

class DbExportPeerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    DatabaseLibraryInit();
  }
  void TearDown() override {
    // One DROP covers both tables; it runs only if MakeProfile connected.
    if (connection_) connection_->Run({"DROP TABLE IF EXISTS " + tables_.drive + ", " + tables_.system, {}});
    TempFolderTest::TearDown();
  }

  // Makes a drive table and a system table on the peer and a profile "<name>.ini" in
  // `folder`/Database mapping them, at `port` (the peer's when 0).
  void MakeProfile(const MariaDbPeer& peer, const std::string& folder, const std::string& name, int port = 0) {
    // Only the first call creates the tables and keeps the connection. Later calls map the same
    // tables, so profiles such as "down" and "up" differ only in port.
    if (!connection_) {
      DbResult failure;
      connection_ = ZPX_DB_Init(MySqlPeerProfile(peer), "test", failure);
      ASSERT_NE(connection_, nullptr) << failure.message;
      tables_ = {UniqueTableName("export_drive"), UniqueTableName("export_system")};
      for (const std::string& sql :
           {"CREATE TABLE " + tables_.drive +
                " (recid INT AUTO_INCREMENT PRIMARY KEY, serial VARCHAR(64), result VARCHAR(32), system_serial VARCHAR(64))",
            "CREATE TABLE " + tables_.system +
                " (recid INT AUTO_INCREMENT PRIMARY KEY, serial VARCHAR(64), manufacturer VARCHAR(64))"}) {
        ASSERT_EQ(connection_->Run({sql, {}}).status, DbStatus::kOk) << sql;
      }
    }
    DatabaseProfile profile = MySqlPeerProfile(peer);
    if (port != 0) profile.port = port;
    // The system serial is mapped to both tables, so each drive row records its system and the
    // system table is keyed by it.
    profile.mappings = {
        {tables_.drive, "serial", "varchar(64)", kDeviceFields, "Serial Number"},
        {tables_.drive, "result", "varchar(32)", kDeviceFields, "Erasure Results"},
        {tables_.drive, "system_serial", "varchar(64)", kSystemFields, "System Serial Number"},
        {tables_.system, "serial", "varchar(64)", kSystemFields, "System Serial Number"},
        {tables_.system, "manufacturer", "varchar(64)", kSystemFields, "System Manufacturer"},
    };
    // The profile is written straight into the folder's Database subfolder as text, where the
    // binary or the server looks profiles up by name.
    WriteFile(folder + "/Database/" + name + ".ini", FormatDatabaseProfile(profile));
  }

  // Serial -> how many rows carry it, of the drive or the system table.
  std::map<std::string, int> Rows(const std::string& table) {
    std::map<std::string, int> rows;
    // Up to 1000 rows; COUNT(*) comes back as text, hence stoi below.
    DbResult r = connection_->Run({"SELECT serial, COUNT(*) FROM " + table + " GROUP BY serial", {}}, 1000);
    EXPECT_EQ(r.status, DbStatus::kOk) << r.message;
    for (const auto& row : r.rows) rows[row[0]] = std::stoi(row[1]);
    return rows;
  }

  // Runs the real binary; its stdout in `out`, its stderr in `err`.
  int Run(const std::string& args, std::string& out, std::string& err) {
    // stderr goes to a file in the current folder and is read back; RunCommand gives the exit code
    // and fills out with stdout.
    int code = RunCommand(std::string(HB_BINARY_DIR) + "/src/hbserver db-export " + args + " 2>stderr.txt", out);
    err = ReadFile("stderr.txt");
    return code;
  }

  std::unique_ptr<DbConnection> connection_;
  ExportTables tables_;
};

TEST_F(DbExportPeerTest, WritesEachSystemOnceAndEachLogOnce) {
  MariaDbPeer peer;
  HB_REQUIRE_MARIADB(peer);
  MakeProfile(peer, "server", "bench");
  // The [DATABASE] DEFAULT key names "bench", so the first run needs no --profile.
  WriteFile("server/config/HBServer.ini", "[DATABASE]\r\nDEFAULT           = \"bench\"\r\n");
  WriteExportLog("logs", "DEV-1", "SYS-1");
  WriteExportLog("logs", "DEV-2", "SYS-1");
  WriteExportLog("logs", "DEV-3", "SYS-2");

  std::string out, err;
  // DEV-1 and DEV-2 share SYS-1: three drive rows but only two system rows, one per system.
  EXPECT_EQ(Run("--folder server logs/DEV-1.log logs/DEV-2.log logs/DEV-3.log", out, err), 0) << err;
  EXPECT_EQ(out, "logs/DEV-1.log: OK\nlogs/DEV-2.log: OK\nlogs/DEV-3.log: OK\n");
  EXPECT_EQ(Rows(tables_.drive), (std::map<std::string, int>{{"DEV-1", 1}, {"DEV-2", 1}, {"DEV-3", 1}}));
  EXPECT_EQ(Rows(tables_.system), (std::map<std::string, int>{{"SYS-1", 1}, {"SYS-2", 1}}));

  // A log that is missing fails alone; the others are written.
  WriteExportLog("more", "DEV-4", "SYS-3");
  WriteExportLog("more", "DEV-5", "SYS-4");
  // Exit code 1 means some log failed; the readable logs were still written, bringing the totals
  // to 5 drive and 4 system serials.
  EXPECT_EQ(Run("--folder server --profile bench more/DEV-4.log missing.log more/DEV-5.log", out, err), 1);
  EXPECT_EQ(out, "more/DEV-4.log: OK\nmissing.log: FAILED: cannot read the file\nmore/DEV-5.log: OK\n");
  EXPECT_EQ(Rows(tables_.drive).size(), 5u);
  EXPECT_EQ(Rows(tables_.system).size(), 4u);
  // Nothing of a server start: the folder's server log is not written.
  EXPECT_FALSE(fs::Exists("server/HBserver.log"));
}

TEST_F(DbExportPeerTest, RefusesWhatItCannotStartWithBeforeWritingAnything) {
  MariaDbPeer peer;
  HB_REQUIRE_MARIADB(peer);
  MakeProfile(peer, "server", "bench");
  WriteExportLog("logs", "DEV-1", "SYS-1");
  struct Case {
    std::string args, error;
  };
  // Each bad start exits with 2 and prints nothing on stdout; afterwards the drive table must
  // still be empty.
  const Case cases[] = {
      {"--folder server --profile nosuch logs/DEV-1.log", "unknown database profile 'nosuch'"},
      {"--folder server logs/DEV-1.log", "no database profile"},
      {"--folder server --profile bench", "no device log named"},
      {"--folder server --profile bench --fast logs/DEV-1.log", "unknown option --fast"},
      {"--folder server --profile", "--profile needs a value"},
      {"--folder nowhere --profile bench logs/DEV-1.log", "cannot enter nowhere"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(Run(c.args, out, err), 2) << c.args;
    EXPECT_EQ(out, "") << c.args;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.args << " gave " << err;
  }
  EXPECT_TRUE(Rows(tables_.drive).empty());
}

// The system of one certified device log, as both upload steps receive it.
struct LoadedSystem {
  ReportCollection collection;
  const report_system_struct* sys = nullptr;
};

void LoadSystem(const std::string& device, const std::string& system, LoadedSystem& loaded) {
  // A positive index means the log loaded; sys points into the collection, so both live together
  // in LoadedSystem.
  int index = LoadDriveLog(&loaded.collection, WriteExportLog("logs", device, system), false);
  ASSERT_GT(index, 0);
  loaded.sys = loaded.collection.systems[index].get();
}

// Files of the deferred queue holding `text`.
int QueuedWith(const std::string& text) {
  int found = 0;
  for (const std::string& name : fs::ListSorted("Database/DeferredQueue")) {
    std::string bytes;
    if (fs::ReadFile("Database/DeferredQueue/" + name, bytes) && bytes.find(text) != std::string::npos) ++found;
  }
  return found;
}

TEST_F(DbExportPeerTest, UploadStepsQueueWhileTheDatabaseIsDownAndWriteWhileItIsUp) {
  MariaDbPeer peer;
  HB_REQUIRE_MARIADB(peer);
  // The server folder is the test's temp folder, where the queue folder and HBserver.log are read
  // by relative path.
  State().server_folder = folder_;
  RegisterDatabaseUploads();
  UpdateServerSettings([](ServerSettings& s) { s.database_enabled = 1; });
  int closed_port = TestPorts(1);
  // "down" maps the same tables at closed_port and "up" at the peer's port.
  MakeProfile(peer, ".", "down", closed_port);
  MakeProfile(peer, ".", "up");

  struct Step {
    const char* name;
    std::function<void(const std::string& profile, const report_system_struct&)> upload;
  };
  const Step steps[] = {
      {"chromebook",
       [](const std::string& profile, const report_system_struct& sys) {
         ChromebookProfile chromebook;
         chromebook.use_database = 1;
         chromebook.database_config_file = profile;
         SetChromebookProfile(chromebook);
         ChromebookEndOfRunSteps().upload_database(sys, "logs/x.log");
       }},
      {"system report",
       [](const std::string& profile, const report_system_struct& sys) {
         ASSERT_EQ(LoadActiveDatabase(profile), 1);
         SystemReportHooks().upload_database(sys);
       }},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Each step gets its own serials, DEV-Q1/SYS-Q1 then DEV-Q2/SYS-Q2, so the counts of one step
    // are not affected by the other.
    std::string device = "DEV-Q" + std::to_string(++n), system = "SYS-Q" + std::to_string(n);
    LoadedSystem loaded;
    LoadSystem(device, system, loaded);
    step.upload("down", *loaded.sys);
    // With the database down, the record is queued as one file holding the device serial, and no
    // drive row is written.
    EXPECT_EQ(QueuedWith(device), 1);
    EXPECT_EQ(Rows(tables_.drive).count(device), 0u);

    step.upload("up", *loaded.sys);
    EXPECT_EQ(Rows(tables_.drive)[device], 1);
    EXPECT_EQ(Rows(tables_.system)[system], 1);
    // The queued file is still there, and no second one is added by the successful upload.
    EXPECT_EQ(QueuedWith(device), 1);
    EXPECT_NE(ReadFile("HBserver.log").find(system + " successfully uploaded to database up\n"), std::string::npos);
  }
  // The Chromebook step does nothing for a profile without a database.
  SetChromebookProfile(ChromebookProfile{});
  LoadedSystem off;
  LoadSystem("DEV-OFF", "SYS-OFF", off);
  // With use_database left at its default, nothing is queued and no row is written.
  ChromebookEndOfRunSteps().upload_database(*off.sys, "logs/x.log");
  EXPECT_EQ(QueuedWith("DEV-OFF"), 0);
  EXPECT_EQ(Rows(tables_.drive).count("DEV-OFF"), 0u);
  // A record without a serial number has nothing to key its rows by.
  ChromebookProfile on;
  on.use_database = 1;
  on.database_config_file = "up";
  SetChromebookProfile(on);
  // An empty record is rejected with the logged message instead of being uploaded or queued.
  ChromebookEndOfRunSteps().upload_database(report_system_struct{}, "logs/x.log");
  EXPECT_NE(ReadFile("HBserver.log").find("Chromebook_UploadSystemToDatabase - Invalid Report Structure!\n"),
            std::string::npos);
}

}  // namespace
