// Slot states from client-entry states, and the texts drawn under a slot.
#include <gtest/gtest.h>

#include "monitor/slot_state.h"

namespace {

// One row of the state table: the link, server and client-entry inputs, the state the slot had
// before, and the outcome wanted. Rows give only the entry fields this test sets, and every other
// SlotInput field keeps its default.
struct StateCase {
  const char* what;
  bool linked, dhcp_enabled, running;
  int entry_state;
  bool declined;
  const char* progress;
  const char* model;
  bool pxe_block;
  bool thumbnail;
  int previous;
  int want_state;
  const char* want_image;
  // Besides nullptr, the "idle" row wants an empty string here, which means the model is set, but
  // set to nothing.
  const char* want_model;  // nullptr: the entry's model is left alone
};

TEST(ComputeSlotState, FollowsTheTableInOrder) {
  // The rows show which condition wins over which. The "switch" row also has declined set and a
  // progress text, yet it ends in state 1, WAITING. The "declined" row also has a progress text,
  // yet it ends in IP_DECLINED with the model "Declined" and not in DOWNLOAD.
  const StateCase cases[] = {
      {"unlinked keeps its state", false, true, true, kEntryPxe, false, "", "", false, false, 2, 2, "NO_CONNECTION", nullptr},
      {"server stopped", true, true, false, kEntryPxe, false, "", "", false, false, 1, 6, "NO_CONNECTION", nullptr},
      {"DHCP not served", true, false, false, kEntryPxe, false, "", "", false, false, 0, 1, "WAITING", nullptr},
      {"switch", true, true, true, kEntrySwitch, true, "x", "", false, false, 0, 1, "WAITING", nullptr},
      {"declined", true, true, true, kEntryPxe, true, "x", "", false, false, 1, 0, "IP_DECLINED", "Declined"},
      {"downloading", true, true, true, kEntryPxe, false, "45%", "", false, false, 1, 2, "DOWNLOAD", nullptr},
      {"starting WinPE", true, true, true, kEntryIdle, false, "", "x64\\Starting WinPE", false, false, 2, 3, "WINPE", nullptr},
      {"idle after WinPE", true, true, true, kEntryIdle, false, "", "", false, false, 3, 4, "CONFIGURING", "Configuring WinPE"},
      {"idle while configuring", true, true, true, kEntryIdle, false, "", "", false, false, 4, 4, "prior", nullptr},
      {"idle", true, true, true, kEntryIdle, false, "", "old", false, false, 1, 0, "NO_CONNECTION", ""},
      {"idle PXE blocked", true, true, true, kEntryIdle, false, "", "", true, false, 1, 0, "NO_CONNECTION", "Windows / NO PXE"},
      {"running with picture", true, true, true, kEntryLinkRunning, false, "", "", false, true, 4, 5, "THUMBNAIL", nullptr},
      {"reporting, no picture", true, true, true, kEntryLinkReporting, false, "", "", false, false, 1, 5, "", nullptr},
      {"waiting PXE blocked", true, true, true, kEntryPxe, false, "", "", true, false, 1, 1, "CONFIGURING", "Windows / NO PXE"},
      {"lease after WinPE", true, true, true, kEntryLinkStarting, false, "", "", false, false, 3, 4, "CONFIGURING", "Configuring WinPE"},
      {"lease while configuring", true, true, true, kEntryPxe, false, "", "", false, false, 4, 4, "prior", nullptr},
      {"lease", true, true, true, kEntryPxe, false, "", "", false, false, 0, 1, "WAITING", nullptr},
  };
  // A fresh SlotInput is built for each row, so no field set by one case leaks into the next.
  for (const StateCase& c : cases) {
    SlotInput in;
    in.linked = c.linked;
    in.dhcp_enabled = c.dhcp_enabled;
    in.server_running = c.running;
    in.entry.state = c.entry_state;
    in.entry.declined = c.declined;
    in.entry.progress = c.progress;
    in.entry.model = c.model;
    // Only zero or nonzero matters to the rows here. Each row with pxe_block wants either "Windows
    // / NO PXE" or the idle and waiting outcomes that go with it.
    in.entry.pxe_block_until = c.pxe_block ? 1000 : 0;
    // Only the presence of a picture is tested. The "running with picture" row wants THUMBNAIL,
    // and the "reporting" row without one wants an empty image.
    if (c.thumbnail) in.entry.thumbnail = std::make_shared<const std::string>("BM");
    in.state = c.previous;
    // Giving every row the incoming image "prior" lets the two "while configuring" rows (previous
    // state 4) show that the outcome hands back the image it was given.
    in.image = "prior";
    SlotOutcome out = ComputeSlotState(in);
    EXPECT_EQ(out.state, c.want_state) << c.what;
    EXPECT_EQ(out.image, c.want_image) << c.what;
    // Checks presence first, so a row that wants no model fails if a model is set at all, even an
    // empty one.
    EXPECT_EQ(out.model.has_value(), c.want_model != nullptr) << c.what;
    if (c.want_model && out.model) {
      EXPECT_EQ(*out.model, c.want_model) << c.what;
    }
  }
}

// Every field but the link and the entry state keeps its default, so only the architecture changes
// between the two calls: 255 sets the Apple mark and 7 does not.
TEST(ComputeSlotState, AppleMarkFollowsArchitecture) {
  SlotInput in;
  in.linked = true;
  in.entry.state = kEntryPxe;
  in.entry.architecture = 255;
  EXPECT_TRUE(ComputeSlotState(in).apple);
  in.entry.architecture = 7;
  EXPECT_FALSE(ComputeSlotState(in).apple);
}

TEST(SlotTexts, LinesAsDrawn) {
  DhcpClientEntry e;
  e.mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  e.model = "OptiPlex 7090 Tower Workstation";  // 31 characters
  e.serial_number = "ABC";
  e.asset_tag = "ASSET-1";
  struct Case {
    int line1, line2, state;
    bool free_entry;
    const char* want1;
    const char* want2;
  } cases[] = {
      {10420, 10426, 5, false, "OptiPlex 7090 Tow...", "10.0.0.5"},
      {10421, 10424, 5, false, "", "ABC"},  // three characters are not drawn on line 1
      {10422, 10427, 5, false, "ASSET-1", "bench-5"},
      {10685, 10684, 5, false, "00:11:22:33:44:55", "00:11:22:33:44:55"},
      {10610, 10609, 5, false, "", "10.0.0.5"},  // "TBD" is too short to be drawn
      {10420, 10423, 3, false, "Starting WinPE", "OptiPlex 7090 Tower Workstation"},
      {10420, 10426, 4, false, "Configuring WinPE", "10.0.0.5"},
      {10420, 10426, 6, false, "no DHCP", "10.0.0.5"},
      {10420, 10425, 1, true, "", "10.0.0.5"},  // a free entry shows no model or asset tag
  };
  // Each row works on a copy of the shared entry, so clearing the MAC for the free row leaves the
  // rows after it unchanged.
  for (const Case& c : cases) {
    DhcpClientEntry entry = e;
    if (c.free_entry) entry.mac = MacAddress{};
    SlotLines lines = SlotTexts(c.line1, c.line2, c.state, entry, "10.0.0.5", "bench-5");
    EXPECT_EQ(lines.line1, c.want1) << c.line1;
    EXPECT_EQ(lines.line2, c.want2) << c.line2;
  }
}

}  // namespace
