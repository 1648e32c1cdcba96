// The ERP uploads figure of /metrics: each ERP item the deferred queue is done with counts
// once, done when delivered, failed when refused or still out of reach after its retries;
// other kinds count nothing.
#include <gtest/gtest.h>

#include <map>

#include "erp/erp_metrics.h"
#include "support/deferred_processor_fixture.h"
#include "support/metric_value.h"
#include "support/wait_until.h"

namespace {

constexpr const char* kDone = "hbserver_erp_uploads_total{result=\"done\"}";
constexpr const char* kFailed = "hbserver_erp_uploads_total{result=\"failed\"}";

class ErpMetricsTest : public DeferredProcessorFixture {
 protected:
  void SetUp() override {
    DeferredProcessorFixture::SetUp();
    AddErpMetrics();
  }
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
  std::map<std::string, std::vector<int>> results;
  double done = 0, failed = 0;
  for (const Case& c : cases) {
    results[c.source] = c.results;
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
  Start(std::move(results));
  ASSERT_TRUE(WaitUntil([&] { return queue_->Waiting() == 0 && MetricValue(kFailed) == failed; }, 30000));
  EXPECT_EQ(MetricValue(kDone), done);
  EXPECT_EQ(AttemptsOf("LATE").size(), 3u);
  EXPECT_EQ(AttemptsOf("UNREACHABLE").size(), static_cast<size_t>(kDeferredAttempts));
}

}  // namespace
