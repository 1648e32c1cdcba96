// The database figures of /metrics: records written or failed on either back end and from
// client buffers of either form, and the deferred queue's length and oldest age as entries
// come and go.
#include <gtest/gtest.h>

#include "database/database_metrics.h"
#include "database/deferred_waiting.h"
#include "database/remote_query_steps.h"
#include "database/sample_model.h"
#include "database/write_entry.h"
#include "platform/clock.h"
#include "support/metric_value.h"
#include "support/temp_folder.h"

namespace {

// The full sample names, labels included, as MetricValue looks them up in the /metrics text.
constexpr const char* kDone = "hbserver_database_uploads_total{result=\"done\"}";
constexpr const char* kFailed = "hbserver_database_uploads_total{result=\"failed\"}";

// Answers every statement with `status` and counts the look-ups: one per row tried.
class CountingConnection : public DbConnection {
 public:
  // Every statement, look-up or not, gets the same status, so one status stands for the whole
  // upload.
  explicit CountingConnection(DbStatus status) : status_(status) {}
  DbResult Run(const SqlStatement& statement, size_t) override {
    // rfind at position 0 is a prefix test: only statements starting with "SELECT" count as
    // look-ups.
    if (statement.sql.rfind("SELECT", 0) == 0) ++lookups;
    DbResult result;
    result.status = status_;
    if (status_ != DbStatus::kOk) result.message = "refused";
    return result;
  }
  std::vector<std::string> Tables() override { return {}; }
  std::vector<DbColumnInfo> Columns(const std::string&) override { return {}; }

  int lookups = 0;

 private:
  DbStatus status_;
};

// Finds no row for any look-up and answers every other statement with `status`.
class RowAnswering : public DbConnection {
 public:
  explicit RowAnswering(DbStatus status) : status_(status) {}
  DbResult Run(const SqlStatement& statement, size_t) override {
    DbResult result;
    // A look-up gets a default DbResult with no rows, so each row is found absent and its
    // statement is then run.
    if (statement.sql.rfind("SELECT", 0) == 0) return result;
    result.status = status_;
    if (status_ != DbStatus::kOk) result.message = "refused";
    return result;
  }
  std::vector<std::string> Tables() override { return {}; }
  std::vector<DbColumnInfo> Columns(const std::string&) override { return {}; }

 private:
  DbStatus status_;
};

// A missing sample reads as -1, so it fails the comparisons instead of passing as 0.
double Value(const char* sample) { return MetricValue(sample).value_or(-1); }

TEST(DatabaseMetrics, EachRowTriedCountsOnceDoneOrFailedOnEitherBackEnd) {
  AddDatabaseMetrics();
  struct Case {
    int port;  // 3306 MySQL, 1433 SQL Server
    DbStatus answer;
    int done, failed;  // per row tried; a lost connection defers the record, which counts then
  } cases[] = {
      {3306, DbStatus::kOk, 1, 0},
      {1433, DbStatus::kOk, 1, 0},
      {3306, DbStatus::kQueryError, 0, 1},
      {1433, DbStatus::kQueryError, 0, 1},
      {3306, DbStatus::kConnectionError, 0, 0},
      {1433, DbStatus::kConnectionError, 0, 0},
  };
  SampleSystem sample;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.port << " answering " << static_cast<int>(c.answer));
    DatabaseProfile profile;
    profile.port = c.port;
    profile.overwrite_days = kPolicyAlwaysUpdate;
    DatabaseModel model = SampleModel(profile, "");
    CountingConnection db(c.answer);
    // The counters are cumulative across cases and tests, so each case compares against the values
    // read just before its upload.
    const double done = Value(kDone), failed = Value(kFailed);
    std::string message;
    UploadSystem(model, sample.sys, nullptr, message, db);
    ASSERT_GT(db.lookups, 0);
    // With kOk and, say, 4 look-ups, done rises by 4 and failed stays put; with kQueryError failed
    // rises by 4; with kConnectionError neither moves.
    EXPECT_EQ(Value(kDone), done + c.done * db.lookups);
    EXPECT_EQ(Value(kFailed), failed + c.failed * db.lookups);
  }
}

TEST(DatabaseMetrics, EachBufferRowRunCountsOnceDoneOrFailedInEitherForm) {
  AddDatabaseMetrics();
  RemoteBuffer version2;
  version2.version = 2;
  // The group without recid is never written; it comes first so that a lost connection after
  // it (the buffer is replayed) shows it is not counted on each try.
  version2.tables = {{"SELECT sn FROM d", "INSERT INTO d VALUES ('C')", ""},
                     {"SELECT recid FROM d WHERE sn='A'", "INSERT INTO d VALUES ('A')", ""},
                     {"SELECT recid FROM d WHERE sn='B'", "INSERT INTO d VALUES ('B')", ""}};
  RemoteBuffer older;
  older.system_count = 1;
  older.system_insert = "INSERT INTO s VALUES ('SYS1')";
  older.components = {"INSERT INTO c VALUES ('SYS1')"};
  // One system insert, one component and one device make the 3 rows that the older form counts as
  // done or failed.
  older.devices = {{"A", "INSERT INTO d VALUES ('A')", ""}};
  struct Case {
    const RemoteBuffer* buffer;
    DbStatus answer;  // to each row's statement; look-ups find no row
    bool reachable;
    // With kOk the version-2 buffer gives done 2 and failed 1: rows A and B are written, and the
    // group without recid counts once as failed.
    double done, failed;
  } cases[] = {
      {&version2, DbStatus::kOk, true, 2, 1},
      {&version2, DbStatus::kQueryError, true, 0, 3},
      {&version2, DbStatus::kConnectionError, true, 0, 0},
      {&version2, DbStatus::kOk, false, 0, 0},
      {&older, DbStatus::kOk, true, 3, 0},
      {&older, DbStatus::kQueryError, true, 0, 3},
      {&older, DbStatus::kConnectionError, true, 0, 0},
      {&older, DbStatus::kOk, false, 0, 0},
  };
  DatabaseProfile profile;
  profile.port = 3306;
  const DatabaseModel model = SampleModel(profile, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.buffer->version << " answering "
                                    << static_cast<int>(c.answer) << (c.reachable ? "" : " unreachable"));
    // An unreachable case fills failure with kConnectionError and returns no connection; like a
    // connection error on a statement, it changes neither counter.
    BufferConnector connect = [&c](const DatabaseProfile&, const std::string&,
                                   DbResult& failure) -> std::unique_ptr<DbConnection> {
      if (c.reachable) return std::make_unique<RowAnswering>(c.answer);
      failure = {DbStatus::kConnectionError, 0, "unreachable", {}};
      return nullptr;
    };
    const double done = Value(kDone), failed = Value(kFailed);
    std::string message;
    if (c.buffer->version == 2) {
      ProcessVersion2Buffer(model, *c.buffer, message, connect);
    } else {
      ProcessOlderBuffer(model, "SYS1", *c.buffer, message, connect);
    }
    EXPECT_EQ(Value(kDone), done + c.done);
    EXPECT_EQ(Value(kFailed), failed + c.failed);
  }
}

class DeferredQueueMetricsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The date clock is pinned to now_ so that queue ages are exact; TearDown resets it with an
    // empty function.
    SetDateClock([this] { return now_; });
    AddDatabaseMetrics();
  }
  void TearDown() override {
    SetDateClock({});
    TempFolderTest::TearDown();
  }

  // A fixed epoch second; only the differences between entries matter.
  std::time_t now_ = 1700000000;
};

TEST_F(DeferredQueueMetricsTest, LengthAndOldestAgeFollowTheEntries) {
  const char* kLength = "hbserver_deferred_queue_length";
  const char* kAge = "hbserver_deferred_queue_oldest_age_seconds";
  DeferredQueue& queue = ServerDeferredQueue();
  EXPECT_EQ(Value(kLength), 0);
  EXPECT_EQ(Value(kAge), 0);
  ASSERT_EQ(AddDeferredEntry(kDeferredExecute, "SN1", "", "true"), 1);
  now_ += 30;
  ASSERT_EQ(AddDeferredEntry(kDeferredExecute, "SN2", "", "true"), 1);
  now_ += 12;
  EXPECT_EQ(Value(kLength), 2);
  // The first entry was added 30 + 12 s before now_, the second 12 s before, so the oldest age is
  // 42.
  EXPECT_EQ(Value(kAge), 42);

  std::optional<TakenEntry> first = queue.Next(SteadyNowMs());
  ASSERT_TRUE(first.has_value());
  // Finishing the first entry taken leaves SN2, whose age of 12 shows that Next handed out the
  // older entry first.
  queue.Finish(first->seq);
  EXPECT_EQ(Value(kLength), 1);
  EXPECT_EQ(Value(kAge), 12);
  std::optional<TakenEntry> second = queue.Next(SteadyNowMs());
  ASSERT_TRUE(second.has_value());
  queue.Finish(second->seq);
  EXPECT_EQ(Value(kLength), 0);
  EXPECT_EQ(Value(kAge), 0);
}

}  // namespace
