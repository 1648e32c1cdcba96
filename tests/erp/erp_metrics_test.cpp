// The ERP uploads figure of /metrics: each ERP item the deferred queue is done with counts
// once, done when delivered, failed when refused or still out of reach after its retries;
// other kinds count nothing.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "database/deferred_processor.h"
#include "erp/erp_metrics.h"
#include "platform/clock.h"
#include "support/metric_value.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

constexpr const char* kDone = "hbserver_erp_uploads_total{result=\"done\"}";
constexpr const char* kFailed = "hbserver_erp_uploads_total{result=\"failed\"}";

class ErpMetricsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetSleepScale(0.01);
    AddErpMetrics();
    queue_ = std::make_unique<DeferredQueue>(folder_ + "/Database/DeferredQueue");
  }
  void TearDown() override {
    if (thread_) {
      thread_->RequestStop();
      EXPECT_TRUE(thread_->Join(std::chrono::seconds(10)));
    }
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }

  // The attempts' results of each source, in turn (the last one repeats).
  int Work(const DeferredEntry& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::vector<int>& results = results_[entry.source];
    int n = attempts_[entry.source]++;
    return results[std::min<size_t>(n, results.size() - 1)];
  }

  std::mutex mutex_;
  std::map<std::string, std::vector<int>> results_;
  std::map<std::string, int> attempts_;
  std::unique_ptr<DeferredQueue> queue_;
  std::unique_ptr<WorkerThread> thread_;
};

TEST_F(ErpMetricsTest, EachErpItemCountsOnceByTheQueuesLastWord) {
  struct Case {
    int kind;
    std::string source;
    std::vector<int> results;
    double done, failed;
  } cases[] = {
      {kDeferredMakorXml, "DELIVERED", {kDeferredSuccess}, 1, 0},
      {kDeferredHttpPost, "LATE", {kDeferredConnectionError, kDeferredConnectionError, kDeferredSuccess}, 1, 0},
      {kDeferredEbayUpload, "REFUSED", {kDeferredGeneralError}, 0, 1},
      {kDeferredMakorStatus, "UNREACHABLE", {kDeferredConnectionError}, 0, 1},
      {kDeferredMarketQuery, "QUERY", {kDeferredSuccess}, 0, 0},
      {kDeferredExecute, "PROGRAM", {kDeferredGeneralError}, 0, 0},
  };
  double done = 0, failed = 0;
  for (const Case& c : cases) {
    results_[c.source] = c.results;
    ASSERT_EQ(AddDeferredEntryTo(*queue_, {c.kind, c.source, "", "data"}), 1);
    done += c.done;
    failed += c.failed;
  }
  done += MetricValue(kDone).value_or(-1);
  failed += MetricValue(kFailed).value_or(-1);
  // An upload no queue can take is lost at once and counts then.
  DeferredQueue full(folder_ + "/Database/Full", 0);
  ASSERT_EQ(AddDeferredEntryTo(full, {kDeferredHttpPost, "NO ROOM", "", "data"}), 0);
  failed += 1;
  thread_ = std::make_unique<WorkerThread>([this](const std::atomic<bool>& stop) {
    Deferred_Processor(*queue_, [this](const DeferredEntry& e) { return Work(e); }, 200, stop);
  });
  ASSERT_TRUE(thread_->Start());
  ASSERT_TRUE(WaitUntil([&] { return queue_->Waiting() == 0 && MetricValue(kFailed) == failed; }, 30000));
  EXPECT_EQ(MetricValue(kDone), done);
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(attempts_["LATE"], 3);
  EXPECT_EQ(attempts_["UNREACHABLE"], kDeferredAttempts);
}

}  // namespace
