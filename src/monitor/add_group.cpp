/*
 * Appends a group of rows by columns system slots to a monitor layout. It checks the counts, the
 * 16-group limit and that the starting address fits the server's range. It places the group beside
 * the previous one or on a new row and gives each slot the next pool address. The result holds a
 * refusal's title and text, or the address after the group's last system.
 */
#include "monitor/add_group.h"

#include "foundation/log.h"
#include "netboot/dhcp_pool.h"
#include "netboot/net_text.h"

namespace {

constexpr int kSlotWidth = 120, kSlotHeight = 86, kSlotStepX = 130, kSlotStepY = 126;

// Sizes are in percent and truncate: a scale of 150 turns 130 into 195.
int AtScale(int value, int scale) { return value * scale / 100; }

AddGroupResult Refuse(const char* title, const char* text) { return {title, text, {}}; }

}  // namespace

AddGroupResult AddGroup(Layout& layout, const AddGroupRequest& r, const ServerRange& range) {
  if (r.rows <= 0) return Refuse("Invalid Row Count", "Unable to create layout!");
  if (r.columns <= 0) return Refuse("Invalid Column Count", "Unable to create layout!");
  if (layout.groups.size() >= static_cast<size_t>(kMaxLayoutGroups)) {
    return Refuse("Unable to create layout!", "A layout holds at most 16 groups.");
  }
  const char* kRange = "Starting IP Address would exceed allowable range for desired number of systems.";
  std::optional<Ipv4Octets> start = ParseIpv4(r.start);
  if (!start || (*start)[0] != range.o1 || (*start)[1] != range.o2) return Refuse("Unable to create layout!", kRange);
  const int count = r.rows * r.columns;
  // The index counts 255 addresses per third octet from range.o3: with o3 = 1, a start of x.y.2.10
  // gives 2*255+10-255 = 265.
  const int first = (*start)[2] * 255 + (*start)[3] - range.o3 * 255;
  const int last = first + count - 1;
  // The plan numbers 255 addresses per third octet: a group stays within one of them.
  if ((*start)[3] + count > 255 || first < range.lower || last > range.upper) {
    return Refuse("Unable to create layout!", kRange);
  }

  const int scale = layout.scale;
  LayoutGroup group;
  group.width = AtScale(r.columns * kSlotStepX + 10, scale);
  group.height = AtScale(r.rows * kSlotStepY + 15, scale);
  group.label = CutText(r.label, kLayoutLabelCapacity);
  group.server = CutText(r.server, kLayoutTextCapacity);
  if (layout.groups.empty()) {
    group.x = AtScale(10, scale);
    group.y = AtScale(20, scale);
  } else {
    const LayoutGroup& previous = layout.groups.back();
    const int beside = previous.x + previous.width + AtScale(10, scale);
    // A group that does not fit the canvas beside the previous one starts at the left, 30 below
    // the previous group only, not the tallest of its row.
    if (beside + group.width <= r.canvas_width) {
      group.x = beside;
      group.y = previous.y;
    } else {
      group.x = AtScale(10, scale);
      group.y = previous.y + previous.height + AtScale(30, scale);
    }
  }
  const Ipv4Octets server{static_cast<uint8_t>(range.o1), static_cast<uint8_t>(range.o2), static_cast<uint8_t>(range.o3), 0};
  const int group_index = static_cast<int>(layout.groups.size());
  layout.groups.push_back(group);
  for (int i = 0; i < count; ++i) {
    LayoutSystem system;
    // Slots fill row by row: with 4 columns, slot 5 sits in column 1 of row 1, counting from 0.
    system.x = AtScale(10 + kSlotStepX * (i % r.columns), scale);
    system.y = AtScale(10 + kSlotStepY * (i / r.columns), scale);
    system.width = AtScale(kSlotWidth, scale);
    system.height = AtScale(kSlotHeight, scale);
    // Slot positions carry no group offset; the group index ties each slot to its group.
    system.group = group_index;
    system.ip = Ipv4Text(DhcpPool::AddressOfIndex(server, first + i));
    layout.systems.push_back(system);
  }
  AddGroupResult result;
  result.next_start = Ipv4Text(DhcpPool::AddressOfIndex(server, first + count));
  return result;
}
