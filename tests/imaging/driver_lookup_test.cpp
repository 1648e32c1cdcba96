#include <gtest/gtest.h>

#include <cctype>
#include <random>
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

// The lookup as the repository has always described it: every record of the class list in
// order, each considered only when newer than the best so far; entry IDs compared in the
// upper case the index file keeps them in.
std::string ScanLookup(const DriverIndex& index, const std::string& id, int class_index, uint32_t arch, uint32_t os) {
  auto fits = [](uint32_t bits, uint32_t wanted, uint32_t any) { return (bits & wanted) || (bits & any); };
  std::string path;
  int64_t best = 0;
  for (size_t r : index.classes[class_index]) {
    const DriverRecord& record = index.records[r];
    if (!fits(record.architecture_bits, arch, kArchAny) || !fits(record.os_bits, os, kOsAny) || record.package_time <= best) {
      continue;
    }
    for (const DriverIdEntry& e : record.entries) {
      std::string entry_id = e.id;
      for (char& c : entry_id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (fits(e.architecture_bits, arch, kArchAny) && fits(e.os_bits, os, kOsAny) && !entry_id.empty() &&
          id.find(entry_id) != std::string::npos) {
        path = record.inf_path;
        best = record.package_time;
      }
    }
  }
  return path;
}

TEST_F(DriverLookupTest, AnswersAsAScanOfTheClassListWould) {
  std::mt19937 random(20);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* prefixes[] = {"PCI\\", "USB\\", "HID\\", "ACPI\\", "Monitor\\", "ROOT\\", ""};
  auto text = [&] {
    std::string t = prefixes[pick(7)];
    for (int n = pick(6); n >= 0; --n) t += "ABab&_"[pick(6)];
    return t;
  };
  const uint32_t os_bits[] = {kOsVista, kOsWin7, kOs2008, kOs2008R2, kOsWin8, kOs2012, kOsWin10, kOsAny};
  DriverIndex index;
  for (int r = 0; r < 300; ++r) {
    std::vector<DriverIdEntry> entries;
    for (int e = pick(4); e >= 0; --e) {
      entries.push_back({os_bits[pick(8)] | (pick(3) == 0 ? os_bits[pick(8)] : 0), 1u << pick(6), text()});
    }
    DriverRecord record = Record("R" + std::to_string(r), pick(5) - 1, entries);
    if (pick(10) == 0) record.architecture_bits = kArchAny;
    index.records.push_back(record);
  }
  // IDs in mixed case, as INFs write them: the built index must answer as the upper-cased
  // IDs of the saved file do.
  BuildClassLists(index);
  int found = 0;
  for (int q = 0; q < 3000; ++q) {
    std::vector<DeviceEntry> devices(1);
    devices[0].hardware_id = text() + text();
    const uint32_t arch = 1u << pick(6);
    const uint32_t os = os_bits[pick(8)];
    const int class_index = ClassIndexOfId(devices[0].hardware_id);
    std::string upper = devices[0].hardware_id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string expected = ScanLookup(index, upper, class_index, arch, os);
    DriverLookup(index, "K", devices, static_cast<int>(arch), static_cast<int>(os));
    ASSERT_EQ(devices[0].driver_path, expected) << devices[0].hardware_id << " arch " << arch << " os " << os;
    found += devices[0].found;
  }
  EXPECT_GT(found, 300);
}

}  // namespace
