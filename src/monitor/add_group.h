// The layout editor's "add group": a grid of slots with consecutive client addresses from a
// starting address, placed beside or below the previous group.
#pragma once

#include <string>

#include "monitor/layout.h"

struct AddGroupRequest {
  int rows = 0;
  int columns = 0;
  std::string label;
  std::string server;        // address of the group's server
  std::string start;         // first client address
  int canvas_width = 0;      // scaled canvas width the group must fit beside the previous one
};

// The block of client addresses the group's server hands out: the table index of each
// address is o3 x 255 + o4 - server_o3 x 255 (the address plan), valid from `lower` to
// `upper` inclusive.
struct ServerRange {
  int o1 = 0, o2 = 0, o3 = 0;  // the server's first three octets
  int lower = 0;               // first dynamic index
  int upper = 0;               // last index of the table
};

struct AddGroupResult {
  std::string title;  // "" on success; else the box's title and text
  std::string text;
  std::string next_start;  // the address after the group's last slot
};

// Adds the group and its slots to `layout` (sizes at the layout's scale), or refuses it and
// leaves the layout as it was.
AddGroupResult AddGroup(Layout& layout, const AddGroupRequest& request, const ServerRange& range);
