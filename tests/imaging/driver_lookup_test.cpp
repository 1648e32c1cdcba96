#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/driver_lookup.h"
#include "platform/clock.h"
#include "support/local_date.h"

namespace {

DriverRecord Record(const std::string& path, int64_t time, std::vector<DriverIdEntry> entries) {
  DriverRecord r;
  r.inf_path = path;
  r.package_time = time;
  for (const DriverIdEntry& e : entries) {
    r.architecture_bits |= e.architecture_bits;
    r.os_bits |= e.os_bits;
    r.class_bits |= ClassBitOfId(e.id);
  }
  r.entries = std::move(entries);
  return r;
}

DriverIndex SampleIndex() {
  DriverIndex index;
  index.records = {
      Record("A.inf", 100, {{kOsWin10, kArchX64, "PCI\\VEN_8086&DEV_1234"}}),
      Record("B.inf", 200, {{kOsWin10, kArchX64, "PCI\\VEN_8086&DEV_1234"}}),
      Record("C.inf", 200, {{kOsWin10, kArchX64, "PCI\\VEN_8086&DEV_1234"}}),
      Record("D.inf", 0, {{kOsAny, kArchAny, "PCI\\VEN_10EC"}}),
      Record("E.inf", 50, {{kOsAny, kArchAny, "USB\\VID_046D&PID_C52B"}}),
      Record("F.inf", 60, {{kOsAny, kArchX86, "USB\\VID_046D"}}),
      Record("G.inf", 10, {{kOsAny, kArchAny, "ACPI\\PNP0A08"}}),
      Record("H.inf", 10, {{kOsAny, kArchAny, "MONITOR\\DEL4066"}}),
      Record("I.inf", 300, {{kOsWin7, kArchX64, "PCI\\VEN_8086&DEV_1234"}, {kOsWin10, kArchX86, "PCI\\VEN_8086"}}),
      Record("", 10, {{kOsAny, kArchAny, "ROOT\\LOADED"}}),
  };
  BuildClassLists(index);
  return index;
}

class DriverLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDateClock([] { return LocalDate(2024, 3, 5, 14); }); }
  void TearDown() override { SetDateClock({}); }
};

TEST_F(DriverLookupTest, FindsTheNewestFittingPackagePerDevice) {
  struct Case {
    const char* id;
    int architecture;
    int os;
    const char* path;
    int class_index;
  };
  const Case cases[] = {
      // Newer wins; of two equally new, the first in the index; a longer request ID holds the entry.
      {"PCI\\VEN_8086&DEV_1234&SUBSYS_00000000&REV_01", kArchX64, kOsWin10, "B.inf", 0},
      // Only a package with time 0 fits: never chosen.
      {"PCI\\VEN_10EC&DEV_8168", kArchX64, kOsWin10, "", 0},
      // Any architecture and Any OS serve x64 on Windows 10.
      {"USB\\VID_046D&PID_C52B&REV_0001", kArchX64, kOsWin10, "E.inf", 2},
      // An ID is classed as sent and upper-cased after: in lower case it lands in OTHER.
      {"usb\\vid_046d&pid_c52b&rev_0001", kArchX64, kOsWin10, "", 7},
      // For x86 the newer x86 package wins over the Any one.
      {"USB\\VID_046D&PID_C52B", kArchX86, kOsWin7, "F.inf", 2},
      // Classed in the same list in the index and in the request.
      {"ACPI\\PNP0A08", kArchX64, kOsWin10, "G.inf", 5},
      {"MONITOR\\DEL4066", kArchX64, kOsWin10, "H.inf", 7},
      // Classed as MONITOR before upper-casing, and that list is empty.
      {"Monitor\\DEL4066", kArchX64, kOsWin10, "", 6},
      // A record that fits on both counts, but no single entry fits both.
      {"PCI\\VEN_8086&DEV_1234", kArchX86, kOsWin7, "", 0},
      {"", kArchX64, kOsWin10, "", 7},
  };
  const DriverIndex index = SampleIndex();
  for (const Case& c : cases) {
    std::vector<DeviceEntry> devices(1);
    devices[0].hardware_id = c.id;
    devices[0].class_index = -1;
    DriverLookup(index, "KEY", devices, c.architecture, c.os);
    EXPECT_EQ(devices[0].driver_path, c.path) << c.id;
    EXPECT_EQ(devices[0].found, *c.path ? 1 : 0) << c.id;
    EXPECT_EQ(devices[0].class_index, c.class_index) << c.id;
  }
}

TEST_F(DriverLookupTest, DeviceListLinesAndStatus) {
  const DriverIndex index = SampleIndex();
  std::vector<DeviceEntry> devices(3);
  devices[0].hardware_id = "PCI\\VEN_8086&DEV_1234&rev_01";
  devices[1].hardware_id = "PCI\\VEN_FFFF";
  devices[2].hardware_id = "ROOT\\LOADED";
  DriverLookupOutcome out = DriverLookup(index, "SN123", devices, kArchX64, kOsWin10);
  EXPECT_EQ(out.matches, 2);
  EXPECT_EQ(out.missing, 1);
  ASSERT_EQ(out.lines.size(), 6u);
  const std::string head = "SN123 (Win10 x64)  at   14:00:00 03/05/2024  ->  ";
  EXPECT_EQ(out.lines[0].substr(0, head.size()), head);
  const std::string tail = " ms  ->   2 matches, 1 missing";
  ASSERT_GT(out.lines[0].size(), head.size() + tail.size());
  EXPECT_EQ(out.lines[0].substr(out.lines[0].size() - tail.size()), tail);
  const std::string ms = out.lines[0].substr(head.size(), out.lines[0].size() - head.size() - tail.size());
  EXPECT_EQ(ms.find_first_not_of("0123456789"), std::string::npos) << ms;
  EXPECT_EQ(out.lines[1], std::string(97, '-'));
  EXPECT_EQ(out.lines[2], "");
  EXPECT_EQ(out.lines[3], "PCI\\VEN_8086&DEV_1234&REV_01 - B.inf");
  EXPECT_EQ(out.lines[4], "PCI\\VEN_FFFF - <driver needed>");
  EXPECT_EQ(out.lines[5], "ROOT\\LOADED - driver loaded");
  EXPECT_EQ(out.status, " Last Access:  SN123  at   14:00:00 03/05/2024");
}

TEST_F(DriverLookupTest, WordsOfTheRequestBits) {
  std::vector<DeviceEntry> none;
  const DriverIndex empty;
  EXPECT_EQ(DriverLookup(empty, "K", none, kArchAny | kArchX64, kOsWin7 | kOsAny).lines[0].substr(0, 14), "K (Win7 Any)  ");
  EXPECT_EQ(DriverLookup(empty, "K", none, kArchArm64, kOs2008R2).lines[0].substr(0, 18), "K (2008R2 arm64)  ");
  EXPECT_EQ(DriverLookup(empty, "K", none, 0, 0).lines[0].substr(0, 7), "K ( )  ");
}

}  // namespace
