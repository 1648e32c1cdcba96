// Adding a group of slots: addresses, placement and the range checks.
#include <gtest/gtest.h>

#include "monitor/add_group.h"

namespace {

// 10.100.1.1 with Subnet_Size 255: indices 0 to 254 are 10.100.1.0 to .254; dynamic from 10.
constexpr ServerRange kServer{10, 100, 1, 10, 254};
// Subnet_Size 300: the second third-octet block 10.100.2.0 to .44 follows.
constexpr ServerRange kServer300{10, 100, 1, 10, 299};

AddGroupRequest Request(int rows, int columns, const char* start, int width = 2000) {
  return AddGroupRequest{rows, columns, "Bench", "10.100.1.1", start, width};
}

TEST(AddGroup, FourByFiveFromTwenty) {
  Layout layout;
  AddGroupResult r = AddGroup(layout, Request(4, 5, "10.100.1.20"), kServer);
  ASSERT_EQ(r.title, "");
  // Twenty slots take .20 to .39, so the next free start is .40.
  EXPECT_EQ(r.next_start, "10.100.1.40");
  ASSERT_EQ(layout.systems.size(), 20u);
  EXPECT_EQ(layout.systems[0].ip, "10.100.1.20");
  EXPECT_EQ(layout.systems[19].ip, "10.100.1.39");
  // Row by row: the sixth slot starts the second row.
  EXPECT_EQ(layout.systems[5].x, 10);
  EXPECT_EQ(layout.systems[5].y, 136);
  // Slots step 130 apart: systems[4] sits at 10 + 4 * 130 = 530, and the group width 660 is 10 + 5
  // * 130.
  EXPECT_EQ(layout.systems[4].x, 530);
  EXPECT_EQ(layout.systems[4].width, 120);
  ASSERT_EQ(layout.groups.size(), 1u);
  EXPECT_EQ(layout.groups[0].x, 10);
  EXPECT_EQ(layout.groups[0].y, 20);
  EXPECT_EQ(layout.groups[0].width, 660);
  EXPECT_EQ(layout.groups[0].height, 519);
}

TEST(AddGroup, RefusalsLeaveTheLayoutAlone) {
  struct Case {
    int rows, columns;
    const char* start;
    ServerRange range;
    const char* title;
  } cases[] = {
      {0, 5, "10.100.1.20", kServer, "Invalid Row Count"},
      {4, 0, "10.100.1.20", kServer, "Invalid Column Count"},
      {4, 5, "10.100.1.240", kServer, "Unable to create layout!"},     // 240 + 20 > 255
      {4, 5, "10.100.1.235", kServer, ""},                             // last slot .254
      {4, 5, "10.100.1.5", kServer, "Unable to create layout!"},       // below the dynamic range
      {4, 5, "10.101.1.20", kServer, "Unable to create layout!"},      // another network
      {4, 5, "10.100.2.10", kServer, "Unable to create layout!"},      // beyond the table
      {4, 5, "10.100.2.10", kServer300, ""},                           // the second block
      {4, 5, "10.100.2.30", kServer300, "Unable to create layout!"},   // past Upper 10.100.2.44
      {4, 5, "10.100.1.200", kServer300, ""},                          // not limited by Upper's octet
      {1, 1, "10.100.1.x", kServer, "Unable to create layout!"},
  };
  // Each case starts from an empty layout, and the second check holds that a refusal adds no slot
  // while success adds them.
  for (const Case& c : cases) {
    Layout layout;
    AddGroupResult r = AddGroup(layout, Request(c.rows, c.columns, c.start), c.range);
    EXPECT_EQ(r.title, c.title) << c.start << " " << c.rows << "x" << c.columns;
    EXPECT_EQ(layout.systems.empty(), r.title != "") << c.start;
  }
}

TEST(AddGroup, SecondGroupGoesBesideOrBelow) {
  Layout layout;
  ASSERT_EQ(AddGroup(layout, Request(1, 2, "10.100.1.20", 1000), kServer).title, "");
  ASSERT_EQ(AddGroup(layout, Request(1, 2, "10.100.1.22", 1000), kServer).title, "");
  // The first one-by-two group is 270 wide (10 + 2 * 130) at x 10, so the second goes 10 to its
  // right at the same y.
  EXPECT_EQ(layout.groups[1].x, 10 + 270 + 10);
  EXPECT_EQ(layout.groups[1].y, 20);
  // A one-by-five group is 660 wide and would end at 560 + 10 + 660 = 1230, past the width of
  // 1000, so it starts a new row below the first two, 141 high, with a gap of 30.
  ASSERT_EQ(AddGroup(layout, Request(1, 5, "10.100.1.24", 1000), kServer).title, "");
  EXPECT_EQ(layout.groups[2].x, 10);
  EXPECT_EQ(layout.groups[2].y, 20 + 141 + 30);
  // The new slots belong to the third group, index 2.
  EXPECT_EQ(layout.systems.back().group, 2);
}

TEST(AddGroup, SizesFollowTheScale) {
  Layout layout;
  // At scale 50 a slot is 60 wide, half the 120 seen in the four-by-five test, and the one-slot
  // group is 70 wide.
  layout.scale = 50;
  ASSERT_EQ(AddGroup(layout, Request(1, 1, "10.100.1.20"), kServer).title, "");
  EXPECT_EQ(layout.systems[0].width, 60);
  EXPECT_EQ(layout.groups[0].width, 70);
}

}  // namespace
