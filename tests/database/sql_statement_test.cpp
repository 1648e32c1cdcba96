// Golden statements of both dialects: look-ups, INSERT and UPDATE of a sample model, the
// hosted-service columns and the version-2 client buffer.
#include <gtest/gtest.h>

#include "database/sample_model.h"
#include "database/sql_builder.h"
#include "database/upload_rows.h"
#include "database/write_entry.h"
#include "foundation/ini.h"
#include "platform/clock.h"
#include "support/local_date.h"

namespace {

DatabaseProfile Profile(int port, const std::string& server = "127.0.0.1") {
  DatabaseProfile p;
  p.port = port;
  p.server = server;
  p.overwrite_days = kPolicyAlwaysUpdate;
  return p;
}

// Standard MySQL and SQL Server ports. The cases pick the dialect by port, and KindOf derives the
// dialect from a profile holding it.
constexpr int kMySql = 3306;
constexpr int kSqlServer = 1433;

// Statements that depend on today's date, such as the hosted-service Created and Updated columns
// and the buffer's date bound of 2024-03-02, are computed from this fixed day.
std::time_t FixedNow() { return LocalDate(2024, 3, 5); }

class SqlStatementTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDateClock(FixedNow); }
  // An empty clock restores the default one, so later tests don't inherit the fixed date.
  void TearDown() override { SetDateClock({}); }
  SampleSystem sample_;
};

struct LookupCase {
  int port;
  LookupRequest request;
  std::string rendered;
};

TEST_F(SqlStatementTest, LookupsOfBothDialects) {
  LookupRequest plain;
  plain.table = "drives";
  plain.key_column = "Serial";
  plain.key_value = "WD-1'2";
  // full adds every optional part. nth = 2 turns into LIMIT 2 or TOP 2, the result column joins
  // recid in the select list, and the date and second column each add an AND condition. In plain,
  // the absent clauses leave the extra spaces the golden strings keep.
  LookupRequest full = plain;
  full.nth = 2;
  full.result_column = "Result";
  full.date_column = "Ended";
  full.date_limit = "2024-02-04";
  full.second_column = "Asset";
  full.second_value = "A1";
  const LookupCase cases[] = {
      {kMySql, plain, "SELECT recid FROM `drives` WHERE `Serial` = 'WD-1''2'   ORDER BY recid DESC LIMIT 1"},
      {kSqlServer, plain, "SELECT TOP 1  recid FROM drives WHERE [Serial] = 'WD-1''2'   ORDER BY recid DESC"},
      {kMySql, full,
       "SELECT recid,`Result` FROM `drives` WHERE `Serial` = 'WD-1''2' AND `Ended` > '2024-02-04' AND `Asset` = 'A1' "
       "ORDER BY recid DESC LIMIT 2"},
      {kSqlServer, full,
       "SELECT TOP 2  recid,[Result] FROM drives WHERE [Serial] = 'WD-1''2' AND [Ended] > '2024-02-04' AND [Asset] = "
       "'A1' ORDER BY recid DESC"},
  };
  for (const LookupCase& c : cases) {
    DbKind kind = c.port == kSqlServer ? DbKind::kSqlServer : DbKind::kMySql;
    SqlStatement s = BuildLookup(c.request, kind);
    EXPECT_EQ(RenderStatement(s, kind), c.rendered);
    // The key is held unescaped as the first parameter, and the quote is only doubled when the
    // statement is rendered.
    EXPECT_EQ(s.params.front().text, "WD-1'2") << "the key is bound as stored, quote and all";
  }
}

struct RowCase {
  int port;
  int table;
  int component;
  int device;
  bool update;
  std::string rendered;
};

TEST_F(SqlStatementTest, InsertsAndUpdatesOfBothDialects) {
  // The table index follows SampleModel's order: 0 systems, 1 drives, 2 cpus, 3 batteries.
  // component indexes sys.components, and device indexes the sample's drives. In SQL Server the
  // table name is bracketed in UPDATE but bare in INSERT, and the end date "3/5/2024" renders as
  // '2024-03-05'.
  const RowCase cases[] = {
      {kMySql, 1, -1, 0, false,
       "INSERT INTO `drives` (`Serial`,`SystemSerial`,`Result`,`Hours`,`MaxLBA`,`Ended`) VALUES "
       "('WD-1''2','SYS1','PASSED',1234,'1D1C0BEAF','2024-03-05')"},
      {kSqlServer, 1, -1, 0, false,
       "INSERT INTO drives ([Serial],[SystemSerial],[Result],[Hours],[MaxLBA],[Ended]) VALUES "
       "('WD-1''2','SYS1','PASSED',1234,'1D1C0BEAF','2024-03-05')"},
      {kMySql, 1, -1, 1, true,
       "UPDATE `drives` SET `Serial` = 'S2', `SystemSerial` = 'SYS1', `Result` = 'FAILED', `Hours` = 7, `MaxLBA` = "
       "'1D1C0BEAF', `Ended` = '2024-03-05' WHERE recid ='XXXXX_YYYYY_ZZZZZ'"},
      {kSqlServer, 1, -1, 1, true,
       "UPDATE [drives] SET [Serial] = 'S2', [SystemSerial] = 'SYS1', [Result] = 'FAILED', [Hours] = 7, [MaxLBA] = "
       "'1D1C0BEAF', [Ended] = '2024-03-05' WHERE recid ='XXXXX_YYYYY_ZZZZZ'"},
      // A processor whose core count is not a number: NULL in the int column.
      {kMySql, 2, 1, -1, false, "INSERT INTO `cpus` (`SystemSerial`,`Model`,`Cores`) VALUES ('SYS1','Core i7',NULL)"},
      {kMySql, 2, 0, -1, false, "INSERT INTO `cpus` (`SystemSerial`,`Model`,`Cores`) VALUES ('SYS1','Core i5',4)"},
      // A battery without serial number is keyed by the system's.
      {kMySql, 3, 4, -1, false,
       "INSERT INTO `batteries` (`BatterySerial`,`Life`,`Info`) VALUES ('SYS1_battery',87,'Cells B1 LION 87%')"},
      {kSqlServer, 0, -1, -1, false,
       "INSERT INTO systems ([SystemSerial],[Make],[Devices],[Battery],[Processed]) VALUES "
       "('SYS1','Maker',2,'Cells B1 LION 87%','2024-03-05 9:07:08')"},
  };
  for (const RowCase& c : cases) {
    DatabaseModel model = SampleModel(Profile(c.port), "");
    DbKind kind = KindOf(model.profile);
    // The row gets the system, the chosen drive or null, and the component index. The fourth value
    // is 0 only for the battery row (component 4) and -1 otherwise.
    RowContext row{&sample_.sys, c.device < 0 ? nullptr : sample_.devices[c.device].get(), c.component,
                   c.component == 4 ? 0 : -1};
    SqlStatement s = c.update ? BuildUpdate(model, c.table, row, kRowIdPlaceholder) : BuildInsert(model, c.table, row);
    EXPECT_EQ(RenderStatement(s, kind), c.rendered);
  }
}

// The same rows from a model derived from a profile's mappings, as a loaded profile gives it.
TEST_F(SqlStatementTest, RowsOfAModelDerivedFromMappings) {
  DatabaseProfile profile = Profile(kMySql);
  // The bracketed type suffix in "Model (varchar(128))" is not part of the rendered column name.
  // The mappings name no system table, so only processor and battery rows come out, each with nth
  // counting from 1 within its table.
  profile.mappings = {
      {"cpu", "SN", "varchar(48)", kSystemFields, "System Serial Number"},
      {"cpu", "Model (varchar(128))", "varchar(128)", kSystemFields, "Processor Model"},
      {"bat", "BSN", "varchar(64)", kSystemFields, "Battery Serial Number"},
      {"bat", "Life", "int(11)", kSystemFields, "Battery Life"},
  };
  DatabaseModel model = DB_CreateTableByMappings(profile, "Database/Derived.ini");
  std::vector<std::string> statements;
  for (const UploadRow& r : UploadRows(model, sample_.sys, nullptr)) {
    statements.push_back(RenderStatement(BuildInsert(model, r.table, r.row), DbKind::kMySql) + " #" +
                         std::to_string(r.nth));
  }
  const std::vector<std::string> expected = {
      "INSERT INTO `cpu` (`SN`,`Model`) VALUES ('SYS1','Core i5') #1",
      "INSERT INTO `cpu` (`SN`,`Model`) VALUES ('SYS1','Core i7') #2",
      "INSERT INTO `bat` (`BSN`,`Life`) VALUES ('SYS1_battery',87) #1",
  };
  EXPECT_EQ(statements, expected);
}

TEST_F(SqlStatementTest, HostedServiceTablesCarryTypeAndDate) {
  DatabaseModel model;
  // This server name gives the drive table extra Type and Created columns on insert, and Type and
  // Updated on update. Type keeps only "NVMe" of "NVMe SSD". The BurninResults table gets no extra
  // columns.
  model.profile = Profile(kMySql, "db.NOVAQ.example");
  AddSampleTable(model, "StorageDevice", kTableDrive, 0, {{"Serial", "varchar(64)", kDeviceFields, "Serial Number"}});
  AddSampleTable(model, "BurninResults", kTableTest, 0,
                 {{"Serial", "varchar(48)", kSystemFields, "System Serial Number"}});
  sample_.devices[0]->device_type = "NVMe SSD";
  RowContext row{&sample_.sys, sample_.devices[0].get()};
  EXPECT_EQ(RenderStatement(BuildInsert(model, 0, row), DbKind::kMySql),
            "INSERT INTO `StorageDevice` (`Serial`,`Type`,`Created`) VALUES ('WD-1''2','NVMe','2024-03-05')");
  EXPECT_EQ(RenderStatement(BuildUpdate(model, 0, row, "17"), DbKind::kMySql),
            "UPDATE `StorageDevice` SET `Serial` = 'WD-1''2', `Type` = 'NVMe', `Updated` = '2024-03-05' WHERE recid ='17'");
  EXPECT_EQ(RenderStatement(BuildInsert(model, 1, row), DbKind::kMySql),
            "INSERT INTO `BurninResults` (`Serial`) VALUES ('SYS1')");
}

TEST_F(SqlStatementTest, TablesWithoutMappedColumnsGiveNoStatement) {
  DatabaseModel empty;
  empty.profile = Profile(kMySql);
  RowContext row{&sample_.sys};
  // A model with no tables, a table index past the end (9 of 4) and a negative index all give an
  // empty statement.
  EXPECT_TRUE(BuildInsert(empty, 0, row).sql.empty());
  DatabaseModel model = SampleModel(Profile(kMySql), "");
  EXPECT_TRUE(BuildInsert(model, 9, row).sql.empty());
  EXPECT_TRUE(BuildUpdate(model, -1, row, "1").sql.empty());
}

TEST_F(SqlStatementTest, BuildOnlyWritesHandTheStatementOver) {
  DatabaseModel model = SampleModel(Profile(kMySql), "");
  RowContext row{&sample_.sys, sample_.devices[1].get()};
  // The build-only modes return the statement in the result rather than running it. The update
  // flag tells which kind was built, and the update ends with the row-id placeholder.
  WriteEntryResult insert = ZPX_DB_WriteEntry(model, 1, row, 1, kWriteBuildNew);
  EXPECT_EQ(insert.status, DbStatus::kOk);
  EXPECT_FALSE(insert.update);
  EXPECT_EQ(insert.statement,
            "INSERT INTO `drives` (`Serial`,`SystemSerial`,`Result`,`Hours`,`MaxLBA`,`Ended`) VALUES "
            "('S2','SYS1','FAILED',7,'1D1C0BEAF','2024-03-05')");
  WriteEntryResult update = ZPX_DB_WriteEntry(model, 1, row, 1, kWriteBuildUpdate);
  EXPECT_TRUE(update.update);
  EXPECT_EQ(update.statement.substr(update.statement.size() - 32), "WHERE recid ='XXXXX_YYYYY_ZZZZZ'");
}

TEST_F(SqlStatementTest, JsonProfilesReportThatNothingWasSent) {
  // Port 2 makes this a JSON profile. Both the whole-system upload and a single look-up-and-write
  // report kQueryError, and the upload also gives a message.
  DatabaseModel model = SampleModel(Profile(2), "");
  std::string message;
  EXPECT_EQ(UploadSystem(model, sample_.sys, nullptr, message), DbStatus::kQueryError);
  EXPECT_FALSE(message.empty());
  RowContext row{&sample_.sys, sample_.devices[0].get()};
  EXPECT_EQ(ZPX_DB_WriteEntry(model, 1, row, 1, kWriteLookUpAndWrite).status, DbStatus::kQueryError);
}

std::string Value(const std::string& buffer, const std::string& key) {
  std::string value;
  // Requires that the key is present in the buffer's [DATABASE] section.
  EXPECT_EQ(GetIniValue(buffer, "[DATABASE]", key, value, 100000), 1) << key;
  return value;
}

TEST_F(SqlStatementTest, ClientBufferHoldsEveryRowAndDoubleQuotesSurvive) {
  sample_.sys.manufacturer = "Maker \"Pro\"";
  // The buffer values are wrapped in double quotes, so a double quote in the data is written as
  // CHAR(34): joined by CONCAT for MySQL and by + for SQL Server. The groups run from 0 to 5:
  // system, two drives, two processors, battery. The second processor's look-up keeps the second
  // row, hence LIMIT 2 or TOP 2.
  for (int port : {kMySql, kSqlServer}) {
    DatabaseModel model = SampleModel(Profile(port), "");
    model.profile.overwrite_days = kPolicyNeverUpdate;
    std::string buffer = BuildDatabaseBuffer(model, sample_.sys, nullptr);
    EXPECT_EQ(Value(buffer, "TEMPLATE"), "Sample");
    DatabaseModel found = model;
    found.path = "Database\\Sample.ini";  // as the template search writes a profile's path
    EXPECT_EQ(Value(BuildDatabaseBuffer(found, sample_.sys, nullptr), "TEMPLATE"), "Sample");
    int32_t version = 0, count = 0;
    GetIniValue(buffer, "[DATABASE]", "VERSION", version);
    GetIniValue(buffer, "[DATABASE]", "TABLECOUNT", count);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(count, 6) << "a system, two drives, two processors and a battery";
    if (port == kMySql) {
      EXPECT_NE(Value(buffer, "SQL_0_NEW").find("'SYS1',CONCAT('Maker ',CHAR(34),'Pro',CHAR(34),''),2"),
                std::string::npos)
          << buffer;
      EXPECT_NE(Value(buffer, "SQL_1_TEST").find("WHERE `Serial` = 'WD-1''2' AND `Ended` > '2024-03-02'"),
                std::string::npos)
          << buffer;
      EXPECT_NE(Value(buffer, "SQL_4_TEST").find("LIMIT 2"), std::string::npos) << "second processor, second row";
    } else {
      EXPECT_NE(Value(buffer, "SQL_0_UPDATE").find("[Make] = 'Maker '+CHAR(34)+'Pro'+CHAR(34)+''"), std::string::npos)
          << buffer;
      EXPECT_NE(Value(buffer, "SQL_4_TEST").find("SELECT TOP 2  recid"), std::string::npos) << buffer;
    }
    EXPECT_NE(Value(buffer, "SQL_5_NEW").find("'SYS1_battery'"), std::string::npos) << buffer;
    EXPECT_NE(Value(buffer, "SQL_2_UPDATE").find("WHERE recid ='XXXXX_YYYYY_ZZZZZ'"), std::string::npos) << buffer;
  }
}

}  // namespace
