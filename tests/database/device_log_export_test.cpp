// The log side of db-export: which systems are written with which devices, and the verdict
// each log gets, with a writer that records instead of a database.
#include "database/device_log_export.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>

#include "export_logs_fixture.h"
#include "reports/report_records.h"
#include "support/temp_folder.h"

namespace {

// System serial -> the sets of devices it was written with -> how often.
using Written = std::map<std::string, std::map<std::set<std::string>, int>>;

class DeviceLogExportTest : public TempFolderTest {
 protected:
  // Runs the export; systems named in `refuse` fail with "refused <serial>".
  bool Export(const std::vector<std::string>& paths, size_t batch = 1000, const std::set<std::string>& refuse = {}) {
    written_.clear();
    verdicts_.clear();
    // The writer is called once for each system, with the devices gathered from its logs. The
    // verdict callback is called once for each input path, in order.
    return ExportDeviceLogs(
        paths,
        [&](const report_system_struct& sys, std::string& message) {
          std::set<std::string> devices;
          for (const report_device_struct* d : sys.devices) devices.insert(d->serial);
          {
            // Counts are changed only under mutex_, because writer calls may overlap.
            std::lock_guard<std::mutex> lock(mutex_);
            ++written_[sys.serial_number][devices];
          }
          if (refuse.count(sys.serial_number) == 0) return DbStatus::kOk;
          message = "refused " + sys.serial_number;
          return DbStatus::kQueryError;
        },
        [&](size_t index, bool ok, const std::string& verdict) {
          // Verdicts must arrive in path order, index 0 first, and ok must be true exactly when
          // the verdict is OK.
          EXPECT_EQ(index, verdicts_.size());
          EXPECT_EQ(ok, verdict == "OK");
          verdicts_.push_back(verdict);
        },
        batch);
  }

  std::mutex mutex_;
  Written written_;
  std::vector<std::string> verdicts_;
};

// Logs of one system are merged and written once with all their devices. An unreadable file, a
// non-log, an .elog and a log without its system file each fail with their own verdict and make
// the export return false, while a run of good logs alone returns true.
TEST_F(DeviceLogExportTest, EachSystemIsWrittenOnceWithItsDevicesAndEachLogGetsItsVerdict) {
  std::string a1 = WriteExportLog("logs", "DEV-A1", "SYS-A");
  std::string b1 = WriteExportLog("logs", "DEV-B1", "SYS-B");
  std::string a2 = WriteExportLog("logs", "DEV-A2", "SYS-A");
  std::string c1 = WriteExportLog("lost", "DEV-C1", "SYS-C");
  RemoveTree("lost/sysinfo_SYS-C.xml");
  WriteFile("notes.txt", "not a log\n");
  WriteFile("sealed.elog", "x");

  EXPECT_FALSE(Export({a1, b1, "missing.log", a2, "notes.txt", "sealed.elog", c1}));
  EXPECT_EQ(written_, (Written{{"SYS-A", {{{"DEV-A1", "DEV-A2"}, 1}}}, {"SYS-B", {{{"DEV-B1"}, 1}}}}));
  EXPECT_EQ(verdicts_, (std::vector<std::string>{
                           "OK", "OK", "FAILED: cannot read the file", "OK", "FAILED: not a finished device log",
                           "FAILED: encrypted .elog logs are not read",
                           "FAILED: cannot read its system file lost/sysinfo_SYS-C.xml"}));

  EXPECT_TRUE(Export({a1, a2}));
}

// When the writer refuses a system, every log of that system gets FAILED: followed by the writer's
// message, while the other system's log stays OK.
TEST_F(DeviceLogExportTest, ASystemNotWrittenFailsAllItsLogsAndNoOther) {
  std::string a1 = WriteExportLog("logs", "DEV-A1", "SYS-A");
  std::string b1 = WriteExportLog("logs", "DEV-B1", "SYS-B");
  std::string a2 = WriteExportLog("logs", "DEV-A2", "SYS-A");
  EXPECT_FALSE(Export({a1, b1, a2}, 1000, {"SYS-A"}));
  EXPECT_EQ(verdicts_, (std::vector<std::string>{"FAILED: refused SYS-A", "OK", "FAILED: refused SYS-A"}));
}

// With a batch size of 1, each system is written on its own and the verdicts still follow input
// order, with the missing file last.
TEST_F(DeviceLogExportTest, BatchesKeepTheOrderOfTheLogs) {
  std::vector<std::string> paths;
  for (const char* s : {"1", "2", "3"}) paths.push_back(WriteExportLog("logs", std::string("DEV-") + s, std::string("SYS-") + s));
  paths.push_back("missing.log");
  EXPECT_FALSE(Export(paths, 1));
  EXPECT_EQ(written_, (Written{{"SYS-1", {{{"DEV-1"}, 1}}}, {"SYS-2", {{{"DEV-2"}, 1}}}, {"SYS-3", {{{"DEV-3"}, 1}}}}));
  EXPECT_EQ(verdicts_, (std::vector<std::string>{"OK", "OK", "OK", "FAILED: cannot read the file"}));
}

}  // namespace
