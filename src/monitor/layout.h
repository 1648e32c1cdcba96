// The layout of the system monitor: groups of slots on a canvas, each slot bound to one
// client address, with the display-text choices and the scale. Parsing and writing the
// layout file are pure; the files themselves are in layout_files.h.
#pragma once

#include <string>
#include <vector>

constexpr int kMaxLayoutGroups = 16;
constexpr int kDefaultLine1 = 10420;  // Model
constexpr int kDefaultLine2 = 10426;  // IP Address
constexpr int kMinScale = 50;
constexpr int kMaxScale = 200;
constexpr size_t kLayoutLabelCapacity = 63;
constexpr size_t kLayoutTextCapacity = 31;  // SERVER, IP, ALIAS

// Positions and sizes are the current (scaled) ones: they are what a save writes.
struct LayoutGroup {
  int x = 0, y = 0, width = 0, height = 0;
  std::string label;
  std::string server;
};

struct LayoutSystem {
  int x = 0, y = 0, width = 0, height = 0;  // relative to its group
  int group = 0;
  std::string ip;
  std::string alias;
};

struct Layout {
  int scale = 100;
  int line1 = kDefaultLine1;
  int line2 = kDefaultLine2;
  std::vector<LayoutGroup> groups;  // at most kMaxLayoutGroups
  std::vector<LayoutSystem> systems;
};

// A layout file's text. Missing LINE1/LINE2 take the defaults, a missing or zero SCALE is
// 100; groups beyond 16 are ignored and a system whose GROUP names no group is dropped, each
// with a line in `notes`.
Layout ParseLayout(const std::string& text, std::vector<std::string>* notes);
// The file text with LF line ends (the file is written with CR LF). SCALE is written
// clamped to 50..200.
std::string FormatLayout(const Layout& layout);

int ClampScale(int scale);
// Multiplies every position and size by `to` / `from` (both percent).
void RescaleLayout(Layout& layout, int from, int to);
