/*
 * Carries out the layout editor's commands on the monitor's current layout. Add and save work on a
 * copy, write it to the file given by LayoutFilePath and only then Install it, so a failed save
 * leaves the monitor unchanged. Slot, scale and text edits go through Monitor::Edit and then
 * SaveCurrent, which writes only when a layout name is set. Errors come back as text, and Box also
 * shows them through the console.
 */
#include "monitor/layout_commands.h"

#include <cstdio>
#include <optional>

#include "foundation/log.h"
#include "monitor/add_group.h"
#include "monitor/monitor.h"
#include "netboot/dhcp_server.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

constexpr const char* kBadName = "The layout name must be a file name inside the layouts folder";

std::string Box(const std::string& title, const std::string& text) {
  GetConsole().Notify(title, text);
  return text;
}

// The range of the group's server: a DHCP server named by its address (or the one whose
// table holds the starting address); in Chromebook mode the three-part server address.
std::optional<ServerRange> FindServerRange(int mode, const std::string& server, const std::string& start) {
  if (mode == 1) {
    // The Chromebook server is given as three octets; adding .0 lets ParseIpv4 read it, so 10.1.2
    // gives octets 10, 1 and 2 with indexes 0 to 254.
    std::optional<Ipv4Octets> octets = ParseIpv4(server + ".0");
    if (!octets) return std::nullopt;
    return ServerRange{(*octets)[0], (*octets)[1], (*octets)[2], 0, 254};
  }
  // The first server that either has the given address or, when no server is given, holds the
  // starting address in its table wins; its range runs from the pool's first dynamic index to the
  // subnet size minus one.
  for (int s = 0; s < DhcpServerCount(); ++s) {
    DhcpServer& candidate = GetDhcpServer(s);
    int found = -1, index = -1;
    const bool named = !server.empty() && candidate.Config().address == server;
    const bool holds = server.empty() && FindClientByAddressText(start, found, index) && found == s;
    if (!named && !holds) continue;
    const Ipv4Octets o = candidate.Config().octets;
    const DhcpPool& pool = candidate.Pool();
    return ServerRange{o[0], o[1], o[2], pool.FirstDynamicIndex(), pool.SubnetSize() - 1};
  }
  return std::nullopt;
}

// Writes the current layout to its file; "" when it has none or the save worked.
std::string SaveCurrent() {
  Monitor& m = GetMonitor();
  const std::string name = m.LayoutName();
  if (name.empty()) return "";
  std::optional<std::string> path = LayoutFilePath(m.Mode(), name);
  if (!path || !SaveLayout(*path, m.CurrentLayout())) return "Unable to save layout " + name;
  return "";
}

}  // namespace

std::string AddGroupCommand(const CommandArgs& args) {
  Monitor& m = GetMonitor();
  const int mode = m.Mode();
  std::string name = m.LayoutName();
  // A layout with no name yet takes the page's name, and the new layout is saved under it.
  if (name.empty()) {
    name = ArgText(args, "name");
    if (name.empty()) return "A name is needed for the new layout";
  }
  std::optional<std::string> path = LayoutFilePath(mode, name);
  if (!path) return kBadName;

  AddGroupRequest request;
  request.rows = ArgInt(args, "rows", 0);
  request.columns = ArgInt(args, "columns", 0);
  request.label = ArgText(args, "label");
  request.server = ArgText(args, "server");
  request.start = ArgText(args, "start");
  request.canvas_width = ArgInt(args, "width", m.Settings().client_width);
  const char* kRange = "Starting IP Address would exceed allowable range for desired number of systems.";
  std::optional<ServerRange> range = FindServerRange(mode, request.server, request.start);
  // Only a group with rows and columns needs a server range here; otherwise AddGroup gets a zero
  // range and gives its own answer.
  if (request.rows > 0 && request.columns > 0 && !range) return Box("Unable to create layout!", kRange);

  Layout layout = m.CurrentLayout();
  AddGroupResult result = AddGroup(layout, request, range.value_or(ServerRange{}));
  if (!result.title.empty()) return Box(result.title, result.text);
  // In PXE mode with no server given, the group is tied to the DHCP server whose table holds the
  // starting address.
  if (request.server.empty() && mode == 0) {
    int server = -1, index = -1;
    FindClientByAddressText(request.start, server, index);
    layout.groups.back().server = GetDhcpServer(server).Config().address;
  }
  if (!SaveLayout(*path, layout)) return "Unable to save layout " + name;
  m.Install(layout, fs::SplitComponents(*path).back());
  // The next group's starting address follows this group's last slot.
  m.SetStart(result.next_start);
  return "";
}

std::string EditSlotCommand(const CommandArgs& args) {
  Monitor& m = GetMonitor();
  Layout layout = m.CurrentLayout();
  const int slot = ArgInt(args, "slot", -1);
  if (slot < 0 || slot >= static_cast<int>(layout.systems.size())) return "No such slot";
  LayoutSystem& system = layout.systems[static_cast<size_t>(slot)];
  // An absent ip keeps the slot's address, which is still parsed and checked against the other
  // slots.
  const std::string ip = args.count("ip") ? ArgText(args, "ip") : system.ip;
  if (!ParseIpv4(ip)) return "Invalid IP address: " + ip;
  for (size_t i = 0; i < layout.systems.size(); ++i) {
    if (static_cast<int>(i) != slot && layout.systems[i].ip == ip) {
      return Box("Invalid IP Address", "Duplicate IP Address Detected!  Reverting to previous value.");
    }
  }
  // Only a changed address is passed to Edit as moved; an alias change alone is not.
  const bool moved = ip != system.ip;
  const std::string alias = args.count("alias") ? CutText(ArgText(args, "alias"), kLayoutTextCapacity) : system.alias;
  m.Edit([&](Layout& l) {
    LayoutSystem& s = l.systems[static_cast<size_t>(slot)];
    s.ip = ip;
    s.alias = alias;
  }, moved);
  return SaveCurrent();
}

std::string ScaleCommand(const CommandArgs& args) {
  const int factor = ArgInt(args, "factor", 0);
  if (factor <= 0) return "The scale factor must be a positive percentage";
  GetMonitor().Edit([factor](Layout& l) {
    // The factor is relative to the current scale: at 150, a factor of 150 gives 225, clamped to
    // 200, and positions scale by 200/150, so x = 40 becomes 53.
    const int to = ClampScale(l.scale * factor / 100);
    RescaleLayout(l, l.scale, to);
    l.scale = to;
  }, true);
  return SaveCurrent();
}

std::string LineCommand(int id) {
  // The listed ids choose the first or the second text line; any other id is refused before the
  // layout is touched.
  const bool first = id == 10420 || id == 10421 || id == 10422 || id == 10685 || id == 10610;
  const bool second = id == 10423 || id == 10424 || id == 10425 || id == 10426 || id == 10684 || id == 10427 ||
                      id == 10609;
  if (!first && !second) return "Unknown display text choice";
  GetMonitor().Edit([&](Layout& l) { (first ? l.line1 : l.line2) = id; }, false);
  return SaveCurrent();
}

std::string SaveCommand(const CommandArgs& args) {
  Monitor& m = GetMonitor();
  // A name argument, even an empty one, replaces the current name; saving under a new name then
  // installs it as the current layout.
  const std::string name = args.count("name") ? ArgText(args, "name") : m.LayoutName();
  if (name.empty()) return "A name is needed to save the layout";
  std::optional<std::string> path = LayoutFilePath(m.Mode(), name);
  if (!path) return kBadName;
  Layout layout = m.CurrentLayout();
  if (!SaveLayout(*path, layout)) return "Unable to save layout " + name;
  m.Install(layout, fs::SplitComponents(*path).back());
  return "";
}

std::string LoadCommand(const CommandArgs& args) {
  Monitor& m = GetMonitor();
  const std::string name = ArgText(args, "name");
  std::optional<std::string> path = LayoutFilePath(m.Mode(), name);
  if (!path) return kBadName;
  std::optional<Layout> layout = ReadLayoutFile(*path);
  if (!layout) return "Unable to read layout " + name;
  m.Install(*layout, fs::SplitComponents(*path).back());
  return "";
}

std::string DeleteCommand(const CommandArgs& args) {
  Monitor& m = GetMonitor();
  const std::string name = ArgText(args, "name");
  std::optional<std::string> path = LayoutFilePath(m.Mode(), name);
  if (!path) return kBadName;
  if (!fs::Exists(*path)) return "No layout named " + name;
  const std::string file = fs::SplitComponents(*path).back();
  const Answer answer = GetConsole().Ask("Delete Layout?", FormatText("Do you want to delete the following layout: %s ?",
                                                                      file.c_str()),
                                         Buttons::kYesNo, Answer::kNo);
  // Only an explicit Yes deletes; No is the default answer.
  if (answer != Answer::kYes) return "";
  if (std::remove(path->c_str()) != 0) return "Unable to delete layout " + file;
  // Deleting the current layout keeps it on screen under no name, so later edits are not saved
  // anywhere.
  if (fs::EqualsIgnoreCase(m.LayoutName(), file)) m.Install(m.CurrentLayout(), "");
  return "";
}
