// The address plan, lookups, next-free marker, expiry, switch lists and reservations.
#include <gtest/gtest.h>

#include "netboot/dhcp_pool.h"
#include "netboot/dhcp_test_support.h"
#include "netboot/reservations.h"
#include "netboot/switch_list.h"
#include "support/temp_folder.h"

namespace {

// The server address every test builds its pool around; AddressOfIndex keeps its first two octets,
// so the tests' addresses all start with 10.100.
const Ipv4Octets kServer = {10, 100, 1, 2};
// A fixed clock value, so each expiry can be checked as an exact sum such as kNow + 15 or kNow +
// 306.
constexpr int64_t kNow = 1'700'000'000;

// The pool logs; the log goes to a folder of the test's own.
class PoolTest : public TempFolderTest {
 protected:
  // The scan runs once before any Lookup so the next-free marker is set; the tests then expect the
  // first dynamic index, 10, to be handed out first.
  void SetUp() override {
    TempFolderTest::SetUp();
    pool_.Build(kServer, 255);
    pool_.ScanNextFree(kNow);
  }
  // Copies entry `index` out of the pool and returns only its address text.
  std::string AddressOf(int index) {
    DhcpClientEntry e;
    pool_.CopyEntry(index, e);
    return e.address_text;
  }
  DhcpPool pool_;
};

// Indices fill blocks of 255 addresses. Index 254 is .254 and index 255 starts the next third
// octet at .0. Index 299 is 299 - 255 = 44, so 10.100.2.44. A 300-entry pool runs from index 10 up
// to index 299.
TEST(AddressPlan, IndexToAddress) {
  struct Case {
    int index;
    const char* address;
  } cases[] = {{0, "10.100.1.0"}, {10, "10.100.1.10"}, {254, "10.100.1.254"}, {255, "10.100.2.0"}, {299, "10.100.2.44"}};
  for (const Case& c : cases) EXPECT_EQ(Ipv4Text(DhcpPool::AddressOfIndex(kServer, c.index)), c.address);
  DhcpPool pool;
  pool.Build(kServer, 300);
  EXPECT_EQ(pool.LowerText(), "10.100.1.10");
  EXPECT_EQ(pool.UpperText(), "10.100.2.44");
  // Starting from third octet 250, the expected value counts six blocks of 255, one for each third
  // octet from 250 to 255.
  EXPECT_EQ(DhcpPool::MaxSubnetSize({10, 100, 250, 2}), 6 * 255);
}

// The reverse lookup gives -1 for any text that is not a whole dotted address inside the built
// table. This includes .255 of a block: an index of 255 already maps to the next block's .0.
TEST(AddressPlan, LookupByTextIsBounded) {
  DhcpPool pool;
  pool.Build(kServer, 300);
  struct Case {
    const char* text;
    int index;
  } cases[] = {
      {"10.100.1.10", 10}, {"10.100.2.0", 255}, {"10.100.2.44", 299},
      {"10.100.2.45", -1},   // beyond Subnet_Size
      {"10.100.0.5", -1},    // below the server's block
      {"10.101.1.10", -1},   // another network
      {"10.100.1.255", -1},  // never used
      {"10.100.1", -1}, {"10.100.1.10x", -1}, {"10.100.1.300", -1}, {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(pool.IndexOfAddressText(c.text), c.index) << c.text;
}

// A DISCOVER from a new MAC takes the marker's index and sets a hold of 15 s (expiry kNow + 15) in
// the PXE state.
TEST_F(PoolTest, FirstClientGetsTheFirstDynamicAddress) {
  int i = pool_.Lookup(0, Mac(1), LookupMode::kDiscover, kNow);
  EXPECT_EQ(i, 10);
  EXPECT_EQ(AddressOf(i), "10.100.1.10");
  DhcpClientEntry e;
  pool_.CopyEntry(i, e);
  EXPECT_EQ(e.expiry, kNow + 15);
  EXPECT_EQ(e.state, kEntryPxe);
}

// All 50 MACs come before any rescan. Each new index is compared with every earlier one, so a
// marker that did not move past a held entry would fail here.
TEST_F(PoolTest, NoAddressIsHandedToTwoMacsBetweenScans) {
  // Many DISCOVERs from different MACs before the scan runs again.
  std::vector<int> seen;
  for (uint8_t m = 1; m <= 50; ++m) {
    int i = pool_.Lookup(0, Mac(m), LookupMode::kDiscover, kNow);
    ASSERT_GE(i, 10);
    for (int other : seen) ASSERT_NE(other, i) << "index handed out twice";
    seen.push_back(i);
  }
}

// A second DISCOVER at kNow + 5 renews the hold to 5 + 15 = 20 s. The REQUEST at kNow + 6 sets 6 +
// 300 = 306 s, even though it names a different address.
TEST_F(PoolTest, SameMacKeepsItsEntry) {
  int i = pool_.Lookup(0, Mac(1), LookupMode::kDiscover, kNow);
  pool_.Lookup(0, Mac(2), LookupMode::kDiscover, kNow);
  EXPECT_EQ(pool_.Lookup(0, Mac(1), LookupMode::kDiscover, kNow + 5), i);
  DhcpClientEntry e;
  pool_.CopyEntry(i, e);
  EXPECT_EQ(e.expiry, kNow + 20);
  // The REQUEST keeps it whatever address it asks for, and leases it for 300 s.
  EXPECT_EQ(pool_.Lookup(Addr("10.100.1.99"), Mac(1), LookupMode::kRequest, kNow + 6), i);
  pool_.CopyEntry(i, e);
  EXPECT_EQ(e.expiry, kNow + 306);
}

// A REQUEST with no earlier DISCOVER still gets an address, here the first dynamic one.
TEST_F(PoolTest, RequestWithoutEntryTakesTheNextFree) {
  EXPECT_EQ(pool_.Lookup(0, Mac(7), LookupMode::kRequest, kNow), 10);
}

// BOOTP and RELEASE never create an entry, and an all-zero MAC is never given one.
TEST_F(PoolTest, OnlyDiscoverAndRequestAssign) {
  EXPECT_EQ(pool_.Lookup(0, Mac(1), LookupMode::kBootp, kNow), -1);
  EXPECT_EQ(pool_.Lookup(Addr("10.100.1.10"), Mac(1), LookupMode::kRelease, kNow), -1);
  EXPECT_EQ(pool_.Lookup(0, MacAddress{}, LookupMode::kDiscover, kNow), -1);
}

// The DECLINE lookup finds the entry by its address. Decline then marks it, and the rescan at kNow
// + 1 must skip it.
TEST_F(PoolTest, DeclineLocksTheAddressUntilTheScanFreesIt) {
  int i = pool_.Lookup(0, Mac(1), LookupMode::kDiscover, kNow);
  int d = pool_.Lookup(Addr("10.100.1.10"), Mac(1), LookupMode::kDecline, kNow);
  ASSERT_EQ(d, i);
  pool_.Decline(d, kNow);
  pool_.ScanNextFree(kNow + 1);
  // Not offered again while locked: the next client gets another address.
  EXPECT_NE(pool_.Lookup(0, Mac(2), LookupMode::kDiscover, kNow + 1), i);
  DhcpClientEntry e;
  pool_.CopyEntry(i, e);
  EXPECT_EQ(e.model, "Declined");
  EXPECT_EQ(e.declined, 1);
  // At kNow + 301, 300 s after the decline, the scan clears both the mark and the expiry.
  pool_.ScanNextFree(kNow + 301);
  pool_.CopyEntry(i, e);
  EXPECT_EQ(e.declined, 0);
  EXPECT_EQ(e.expiry, 0);
}

// A PXE block set to kNow + 600 keeps the MAC and pins the expiry through a RELEASE and a renewal.
// Without the block, the renewal at kNow + 10 would have given kNow + 310.
TEST_F(PoolTest, ReleaseFreesUnlessPxeIsBlocked) {
  int i = pool_.Lookup(0, Mac(1), LookupMode::kRequest, kNow);
  ASSERT_TRUE(pool_.DisablePxe(Mac(1), kNow + 600, nullptr));
  EXPECT_EQ(pool_.Lookup(Addr("10.100.1.10"), Mac(1), LookupMode::kRelease, kNow), i);
  DhcpClientEntry e;
  pool_.CopyEntry(i, e);
  EXPECT_EQ(e.mac, Mac(1));
  EXPECT_EQ(e.expiry, kNow + 600);
  // The block holds the expiry at its end through renewals.
  pool_.Lookup(0, Mac(1), LookupMode::kRequest, kNow + 10);
  pool_.CopyEntry(i, e);
  EXPECT_EQ(e.expiry, kNow + 600);
  EXPECT_EQ(e.pxe_block_until, kNow + 600);

  // Mac(2) takes index 11 because index 10 is held. Its release has no block, so both the MAC and
  // the expiry are cleared.
  int j = pool_.Lookup(0, Mac(2), LookupMode::kRequest, kNow);
  pool_.Lookup(Addr("10.100.1.11"), Mac(2), LookupMode::kRelease, kNow);
  pool_.CopyEntry(j, e);
  EXPECT_TRUE(MacIsZero(e.mac));
  EXPECT_EQ(e.expiry, 0);
}

// A 12-entry table has just two dynamic indices. Once both are held, Lookup gives -1 and the scan
// leaves the marker at -1.
TEST_F(PoolTest, ExhaustedPoolHasNoMarker) {
  DhcpPool small;
  small.Build(kServer, 12);  // dynamic indices 10 and 11
  small.ScanNextFree(kNow);
  EXPECT_EQ(small.Lookup(0, Mac(1), LookupMode::kDiscover, kNow), 10);
  EXPECT_EQ(small.Lookup(0, Mac(2), LookupMode::kDiscover, kNow), 11);
  EXPECT_EQ(small.Lookup(0, Mac(3), LookupMode::kDiscover, kNow), -1);
  small.ScanNextFree(kNow + 1);
  EXPECT_EQ(small.NextFree(), -1);
  // Holds end after 15 s and the addresses return to the pool.
  EXPECT_EQ(small.ScanNextFree(kNow + 16).size(), 2u);
  EXPECT_EQ(small.NextFree(), 10);
  EXPECT_EQ(small.Lookup(0, Mac(3), LookupMode::kDiscover, kNow + 16), 10);
}

// Seven switches take management addresses .3 to .9, and their client ports are reserved from
// index 15. Switch 0 gets 4 ports (15 to 18) and switch 1 gets 8 ports (19 to 26), so dynamic
// addresses start at 15 + 12 = 27.
TEST(SwitchList, PlanFromFile) {
  std::string text = "[SWITCHES]\nCOUNT = 7\n";
  const int ports[] = {4, 8, 0, 0, 0, 0, 0};
  for (int j = 0; j < 7; ++j) {
    text += "SWITCH_0" + std::to_string(j) + "_MAC = \"0:1:2:3:4:" + std::to_string(j) + "\"\n";
    text += "SWITCH_0" + std::to_string(j) + "_IP = \"10.100.1." + std::to_string(3 + j) + "\"\n";
    text += "SWITCH_0" + std::to_string(j) + "_CLIENTPORTS = " + std::to_string(ports[j]) + "\n";
  }
  SwitchPlan plan = ParseSwitchList(text, 255, nullptr);
  EXPECT_EQ(plan.reserved_base, 15);
  ASSERT_EQ(plan.switches.size(), 7u);
  EXPECT_EQ(plan.switches[0].first_client_index, 15);
  EXPECT_EQ(plan.switches[1].first_client_index, 19);
  EXPECT_EQ(plan.first_dynamic_index, 27);
  EXPECT_EQ(plan.total_client_ports, 12);

  DhcpPool pool;
  pool.Build(kServer, 255);
  pool.SetSwitchPlan(plan);
  EXPECT_EQ(pool.LowerText(), "10.100.1.27");

  // The written file reads back to the same plan, MAC included.
  std::string written = FormatSwitchList(plan, kServer);
  EXPECT_NE(written.find("SWITCH_00_RANGE          = \"10.100.1.15 -> 10.100.1.18\""), std::string::npos) << written;
  // Reading the written text again must give the same MACs, addresses and first dynamic index.
  // Switch 3's MAC text "0:1:2:3:4:3" reads as the bytes 0,1,2,3,4,3.
  SwitchPlan again = ParseSwitchList(written, 255, nullptr);
  ASSERT_EQ(again.switches.size(), 7u);
  EXPECT_EQ(again.switches[3].mac, (MacAddress{0, 1, 2, 3, 4, 3}));
  EXPECT_EQ(again.switches[3].ip_text, "10.100.1.6");
  EXPECT_EQ(again.first_dynamic_index, 27);
}

// Every case must leave a first dynamic index of at least 0. Without a file it stays at 10, and a
// COUNT of 30 is held to 8 switches. Negative ports add nothing, and 500 ports in a 100-entry
// table stop the dynamic start at the table size.
TEST(SwitchList, OutOfBoundValuesAreClamped) {
  struct Case {
    const char* name;
    std::string text;
    int subnet_size;
    size_t switches;
    int first_dynamic;
  } cases[] = {
      {"no file", "", 255, 0, 10},
      {"COUNT above 8", "[SWITCHES]\nCOUNT = 30\n", 255, 8, 50},
      {"negative ports", "[SWITCHES]\nCOUNT = 1\nSWITCH_00_MAC = \"1:2:3:4:5:6\"\nSWITCH_00_CLIENTPORTS = -40\n", 255, 1,
       10},
      {"blocks beyond the table", "[SWITCHES]\nCOUNT = 1\nSWITCH_00_MAC = \"1:2:3:4:5:6\"\nSWITCH_00_CLIENTPORTS = 500\n",
       100, 1, 100},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    SwitchPlan plan = ParseSwitchList(c.text, c.subnet_size, &notes);
    EXPECT_EQ(plan.switches.size(), c.switches) << c.name;
    EXPECT_EQ(plan.first_dynamic_index, c.first_dynamic) << c.name;
    EXPECT_GE(plan.first_dynamic_index, 0) << c.name;
  }
}

// The switch list's MAC text matches Mac(9). That switch's REQUEST gets its listed address at
// index 3 in the switch state, with a day-long lease instead of the 300 s given to other clients,
// and raises its seen count.
TEST_F(PoolTest, SwitchGetsItsManagementAddress) {
  SwitchPlan plan = ParseSwitchList(
      "[SWITCHES]\nCOUNT = 1\nSWITCH_00_MAC = \"52:54:0:aa:0:9\"\nSWITCH_00_IP = \"10.100.1.3\"\n", 255, nullptr);
  pool_.SetSwitchPlan(plan);
  EXPECT_EQ(pool_.FindSwitch(Mac(9)), 0);
  int i = pool_.Lookup(0, Mac(9), LookupMode::kRequest, kNow);
  EXPECT_EQ(i, 3);
  DhcpClientEntry e;
  pool_.CopyEntry(i, e);
  EXPECT_EQ(e.state, kEntrySwitch);
  EXPECT_EQ(e.expiry, kNow + 86400);
  EXPECT_EQ(pool_.LeaseTime(Mac(9)), 86400);
  EXPECT_EQ(pool_.LeaseTime(Mac(1)), 300);
  EXPECT_EQ(pool_.GetSwitchPlan().switches[0].seen, 1);
}

// The client at index 10 is moved to the first reserved switch index. Its old entry is emptied and
// marked as moved.
TEST_F(PoolTest, UnmanagedSwitchIsBounded) {
  int i = pool_.Lookup(0, Mac(1), LookupMode::kRequest, kNow);
  std::string error;
  EXPECT_EQ(pool_.MakeUnmanagedSwitch(i, &error), 0);
  DhcpClientEntry e;
  pool_.CopyEntry(3, e);  // 10.100.1.(2 + 0 + 1)
  EXPECT_EQ(e.mac, Mac(1));
  EXPECT_EQ(e.state, kEntrySwitch);
  pool_.CopyEntry(i, e);
  EXPECT_TRUE(MacIsZero(e.mac));
  EXPECT_EQ(e.moved, 1);
  // Reserved indices 3 to 9 leave room for seven switches; the eighth would need index 10.
  for (uint8_t m = 2; m <= 7; ++m) {
    int k = pool_.Lookup(0, Mac(m), LookupMode::kRequest, kNow);
    EXPECT_EQ(pool_.MakeUnmanagedSwitch(k, &error), m - 1) << error;
  }
  int k = pool_.Lookup(0, Mac(8), LookupMode::kRequest, kNow);
  EXPECT_EQ(pool_.MakeUnmanagedSwitch(k, &error), -1);
  EXPECT_FALSE(error.empty());
}

// Two held addresses are written out. A fresh pool applies them 60 s later, and each MAC gets its
// old index back whatever order it asks in.
TEST_F(PoolTest, ReservationsSurviveARestart) {
  int a = pool_.Lookup(0, Mac(1), LookupMode::kRequest, kNow);
  int b = pool_.Lookup(0, Mac(2), LookupMode::kRequest, kNow);
  std::string text = FormatReservations(255, pool_.ReservationsToSave(kNow));
  EXPECT_NE(text.find("CLIENT_10_IP  = \"10.100.1.10\" \n"), std::string::npos) << text;
  EXPECT_NE(text.find("CLIENT_10_MAC = \"52:54:00:aa:00:01\" \n"), std::string::npos) << text;

  DhcpPool restarted;
  restarted.Build(kServer, 255);
  auto kept = restarted.ApplyReservations(ParseReservations(text, 255), kNow + 60);
  EXPECT_EQ(kept.size(), 2u);
  restarted.ScanNextFree(kNow + 60);
  EXPECT_EQ(restarted.Lookup(0, Mac(2), LookupMode::kRequest, kNow + 61), b);
  EXPECT_EQ(restarted.Lookup(0, Mac(1), LookupMode::kRequest, kNow + 61), a);
  // Indices 10 and 11 are taken by the reservations, so a new MAC gets 12.
  EXPECT_EQ(restarted.Lookup(0, Mac(3), LookupMode::kRequest, kNow + 61), 12);
}

// Of three saved clients, index 11's address is outside the server's block and index 12's expiry
// of 10 is in the past, so only index 10 is applied.
TEST(Reservations, LoaderRejectsWhatDoesNotFit) {
  const std::string text =
      "[SERVER]\nCLIENTS = 255 \n"
      "CLIENT_10_IP  = \"10.100.1.10\" \nCLIENT_10_MAC = \"52:54:00:aa:00:01\" \nCLIENT_10_EXP = 6553F190 \n"
      "CLIENT_11_IP  = \"10.100.7.11\" \nCLIENT_11_MAC = \"52:54:00:aa:00:02\" \nCLIENT_11_EXP = 6553F190 \n"
      "CLIENT_12_IP  = \"10.100.1.12\" \nCLIENT_12_MAC = \"52:54:00:aa:00:03\" \nCLIENT_12_EXP = 10 \n";
  // The EXP values in the file are read as hexadecimal; this is the same number.
  const int64_t expiry = 0x6553F190;
  DhcpPool pool;
  pool.Build(kServer, 255);
  auto kept = pool.ApplyReservations(ParseReservations(text, 255), expiry - 100);
  ASSERT_EQ(kept.size(), 1u);  // foreign address and implausible expiry dropped
  EXPECT_EQ(kept[0].index, 10);
  EXPECT_EQ(kept[0].expiry, expiry);
  DhcpClientEntry e;
  // A rejected reservation leaves its entry empty but still addressed.
  pool.CopyEntry(11, e);
  EXPECT_EQ(e.address_text, "10.100.1.11");
  EXPECT_TRUE(MacIsZero(e.mac));
}

// The generation rises when a lease is assigned or renewed. An UpdateEntry that changes only the
// model text leaves it unchanged.
TEST_F(PoolTest, LeaseChangesAreCounted) {
  uint64_t g = pool_.LeaseGeneration();
  int i = pool_.Lookup(0, Mac(1), LookupMode::kDiscover, kNow);
  EXPECT_GT(pool_.LeaseGeneration(), g);
  g = pool_.LeaseGeneration();
  pool_.UpdateEntry(i, [](DhcpClientEntry& e) { e.model = "Latitude 7490"; });
  EXPECT_EQ(pool_.LeaseGeneration(), g);
  pool_.Lookup(0, Mac(1), LookupMode::kRequest, kNow + 1);
  EXPECT_GT(pool_.LeaseGeneration(), g);
}

}  // namespace
