/*
 * Converts between the layout file's INI text and a Layout, and rescales a Layout. ParseLayout
 * reads [GROUPS] and [SYSTEMS], then one [GROUP_nn] or [SYSTEM_nn] section per counted entry.
 * FormatLayout writes the same keys and numbers its sections from 00 in vector order, so its
 * output parses back to the same groups and systems. RescaleLayout changes only positions and
 * sizes; the scale field is left to the caller.
 */
#include "monitor/layout.h"

#include <algorithm>
#include <cstdint>

#include "foundation/ini.h"
#include "foundation/log.h"

namespace {

struct Box {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

Box ReadBox(const std::string& text, const std::string& section) {
  Box b;
  GetIniValue(text, section, "XPOS", b.x);
  GetIniValue(text, section, "YPOS", b.y);
  GetIniValue(text, section, "WIDTH", b.width);
  GetIniValue(text, section, "HEIGHT", b.height);
  return b;
}

std::string BoxLines(int x, int y, int width, int height) {
  return FormatText("XPOS   = %d \nYPOS   = %d \nWIDTH  = %d \nHEIGHT = %d \n", x, y, width, height);
}

std::string Quoted(const char* key, const std::string& value) {
  return std::string(key) + "\"" + IniSafeString(value) + "\" \n";
}

// Multiplies in 64 bits so value times to cannot overflow int; the division truncates, so 33 going
// from 100 to 150 percent is 4950 / 100 = 49.
int Scaled(int value, int from, int to) {
  return static_cast<int>(static_cast<int64_t>(value) * to / from);
}

}  // namespace

int ClampScale(int scale) { return std::clamp(scale, kMinScale, kMaxScale); }

Layout ParseLayout(const std::string& text, std::vector<std::string>* notes) {
  Layout layout;
  int32_t groups = 0, systems = 0, scale = 0;
  int32_t line1 = kDefaultLine1, line2 = kDefaultLine2;
  GetIniValue(text, "[GROUPS]", "COUNT", groups);
  GetIniValue(text, "[GROUPS]", "SCALE", scale);
  GetIniValue(text, "[GROUPS]", "LINE1", line1);
  GetIniValue(text, "[GROUPS]", "LINE2", line2);
  GetIniValue(text, "[SYSTEMS]", "COUNT", systems);
  // A present SCALE is clamped: 30 reads as 50 and 250 as 200.
  layout.scale = scale == 0 ? 100 : ClampScale(scale);
  layout.line1 = line1;
  layout.line2 = line2;
  // COUNT = 20 gives one note and groups GROUP_00 to GROUP_15; a negative count reads no groups.
  if (groups > kMaxLayoutGroups) {
    if (notes) notes->push_back(FormatText("Layout has %d groups; only %d are used\n", groups, kMaxLayoutGroups));
    groups = kMaxLayoutGroups;
  }
  for (int g = 0; g < groups; ++g) {
    const std::string section = FormatText("[GROUP_%02d]", g);
    Box b = ReadBox(text, section);
    LayoutGroup group{b.x, b.y, b.width, b.height, {}, {}};
    GetIniValue(text, section, "LABEL", group.label, kLayoutLabelCapacity);
    GetIniValue(text, section, "SERVER", group.server, kLayoutTextCapacity);
    layout.groups.push_back(group);
  }
  for (int s = 0; s < std::max(systems, 0); ++s) {
    const std::string section = FormatText("[SYSTEM_%02d]", s);
    Box b = ReadBox(text, section);
    LayoutSystem system{b.x, b.y, b.width, b.height, 0, {}, {}};
    // Starts at -1, which the range test below rejects.
    int32_t group = -1;
    GetIniValue(text, section, "GROUP", group);
    GetIniValue(text, section, "IP", system.ip, kLayoutTextCapacity);
    GetIniValue(text, section, "ALIAS", system.alias, kLayoutTextCapacity);
    // Kept systems are renumbered consecutively, so the index in this note is the file's SYSTEM_nn
    // number, not the system's position after parsing.
    if (group < 0 || group >= static_cast<int>(layout.groups.size())) {
      if (notes) notes->push_back(FormatText("Layout system %d (%s) names group %d, which the layout lacks; dropped\n", s,
                                             system.ip.c_str(), group));
      continue;
    }
    system.group = group;
    layout.systems.push_back(system);
  }
  return layout;
}

// The group and system counts come from the vector sizes, so they always match the sections
// written.
std::string FormatLayout(const Layout& layout) {
  std::string out = FormatText("[GROUPS]\nCOUNT = %d\n", static_cast<int>(layout.groups.size()));
  out += FormatText("SCALE = %d\n", ClampScale(layout.scale));
  out += FormatText("LINE1 = %d\n", layout.line1);
  out += FormatText("LINE2 = %d\n", layout.line2);
  for (size_t g = 0; g < layout.groups.size(); ++g) {
    const LayoutGroup& group = layout.groups[g];
    out += FormatText("\n[GROUP_%02d]\n", static_cast<int>(g));
    out += BoxLines(group.x, group.y, group.width, group.height);
    out += Quoted("LABEL  = ", group.label);
    out += Quoted("SERVER = ", group.server);
  }
  out += FormatText("\n\n[SYSTEMS]\nCOUNT = %d\n", static_cast<int>(layout.systems.size()));
  for (size_t s = 0; s < layout.systems.size(); ++s) {
    const LayoutSystem& system = layout.systems[s];
    out += FormatText("\n[SYSTEM_%02d]\n", static_cast<int>(s));
    out += BoxLines(system.x, system.y, system.width, system.height);
    out += FormatText("GROUP  = %d \n", system.group);
    out += Quoted("IP     = ", system.ip);
    out += Quoted("ALIAS  = ", system.alias);
  }
  return out;
}

void RescaleLayout(Layout& layout, int from, int to) {
  // A non-positive from would divide by zero, so it, like an unchanged scale, leaves the layout as
  // it is.
  if (from <= 0 || from == to) return;
  for (LayoutGroup& g : layout.groups) {
    g.x = Scaled(g.x, from, to);
    g.y = Scaled(g.y, from, to);
    g.width = Scaled(g.width, from, to);
    g.height = Scaled(g.height, from, to);
  }
  for (LayoutSystem& s : layout.systems) {
    s.x = Scaled(s.x, from, to);
    s.y = Scaled(s.y, from, to);
    s.width = Scaled(s.width, from, to);
    s.height = Scaled(s.height, from, to);
  }
}
