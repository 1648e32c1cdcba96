/*
 * Checks that a snapshot from DriverIndexSnapshot is one whole index: a null publish gives an
 * empty index, and lookups made while another thread keeps publishing see no mix of two indexes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "imaging/driver_index.h"
#include "imaging/driver_lookup.h"

namespace {

std::shared_ptr<const DriverIndex> IndexOf(size_t records) {
  auto index = std::make_shared<DriverIndex>();
  for (size_t i = 0; i < records; ++i) {
    DriverRecord r;
    // Every record is named after its index's record count, so a lookup's result tells which index
    // it came from.
    r.inf_path = "R" + std::to_string(records) + ".inf";
    r.package_time = 1;
    r.architecture_bits = kArchAny;
    r.os_bits = kOsAny;
    r.class_bits = 2;
    r.entries = {{kOsAny, kArchAny, "PCI\\VEN_" + std::to_string(i)}};
    index->records.push_back(r);
  }
  BuildClassLists(*index);
  return index;
}

TEST(DriverIndexSnapshot, StartsEmptyAndNullPublishesEmpty) {
  PublishDriverIndex(nullptr);
  ASSERT_NE(DriverIndexSnapshot(), nullptr);
  EXPECT_TRUE(DriverIndexSnapshot()->records.empty());
}

TEST(DriverIndexSnapshot, LookupsSeeOneWholeIndexWhilePublishesGoOn) {
  PublishDriverIndex(IndexOf(10));
  std::atomic<bool> stop{false};
  std::thread publisher([&stop] {
    for (int i = 0; !stop; ++i) PublishDriverIndex(IndexOf(i % 2 == 0 ? 10 : 300));
  });
  int torn = 0;
  for (int i = 0; i < 2000; ++i) {
    auto index = DriverIndexSnapshot();
    std::vector<DeviceEntry> devices(1);
    devices[0].hardware_id = "PCI\\VEN_9";
    DriverLookup(*index, "K", devices, kArchX64, kOsWin10);
    const std::string expected = "R" + std::to_string(index->records.size()) + ".inf";
    // A mix would show as a first class list whose length differs from the record count, or as a
    // path naming the other size. PCI\VEN_9 exists at both sizes.
    if (index->classes[0].size() != index->records.size() || devices[0].driver_path != expected) ++torn;
  }
  stop = true;
  publisher.join();
  EXPECT_EQ(torn, 0);
  PublishDriverIndex(nullptr);
}

}  // namespace
