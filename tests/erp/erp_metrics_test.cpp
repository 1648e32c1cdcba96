// The ERP uploads figure of /metrics: each upload the dispatch tried counts once by its
// outcome, whatever the ERP; an item no ERP takes counts nothing.
#include <sys/stat.h>

#include "database/deferred_queue.h"
#include "erp/erp_dispatch.h"
#include "erp/erp_fixture.h"
#include "erp/erp_metrics.h"
#include "support/metric_value.h"

namespace {

constexpr const char* kDone = "hbserver_erp_uploads_total{result=\"done\"}";
constexpr const char* kFailed = "hbserver_erp_uploads_total{result=\"failed\"}";

using ErpMetricsTest = ErpFolderTest;

TEST_F(ErpMetricsTest, UploadsCountDoneOrFailedOnce) {
  AddErpMetrics();
  WriteFile("MERVO_override/makor_7.xml", "<x/>");
  const std::string custom = "#!/bin/sh\nexit 1\n";  // the Custom ERP's program ends above 0 when it took the file
  struct Case {
    int erp;
    int kind;
    std::string program;  // the Custom ERP's program
    std::string canned;   // the Makor wrapper's log
    double done, failed;
  } cases[] = {
      {kErpCustom, kDeferredMakorXml, custom, "", 1, 0},
      {kErpCustom, kDeferredMakorStatus, "#!/bin/sh\nexit 0\n", "", 0, 1},
      {kErpMakor, kDeferredMakorXml, "", "Successfully transmitted!\n", 1, 0},
      {kErpMakor, kDeferredMakorXml, "", "Upload failed\n", 0, 1},
      {kErpNone, kDeferredMakorXml, "", "", 0, 0},
      {kErpScriptApi, kDeferredMakorStatus, "", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ERP " << c.erp << " kind " << c.kind << " " << c.canned);
    WriteFile("tools/custom.sh", c.program);
    ASSERT_EQ(::chmod("tools/custom.sh", 0755), 0);
    WriteFile("canned.txt", c.canned);
    UseErp(c.erp, [this](ErpWorking& w) { w.current.url = folder_ + "/tools/custom.sh <DEVICE_XML>"; });
    const double done = MetricValue(kDone).value_or(-1), failed = MetricValue(kFailed).value_or(-1);
    ProcessERPQueueItem(c.kind, "makor_7.xml", "client1");
    EXPECT_EQ(MetricValue(kDone), done + c.done);
    EXPECT_EQ(MetricValue(kFailed), failed + c.failed);
  }
}

}  // namespace
