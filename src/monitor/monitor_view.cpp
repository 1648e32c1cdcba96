/*
 * Connects the console pages to the single Monitor. Views and waits pass straight through,
 * operator commands are dispatched by name to the layout, slot, remote-view and report handlers,
 * and thumbnails come from a copy of the DHCP client entry. Every command returns "" on success or
 * the text to show.
 */
#include "monitor/monitor_view.h"

#include "foundation/log.h"
#include "monitor/command_args.h"
#include "monitor/layout_commands.h"
#include "monitor/monitor.h"
#include "monitor/slot_actions.h"
#include "monitor/view_presence.h"
#include "netboot/dhcp_server.h"
#include "platform/console.h"

namespace {

// 4014 recomputes every slot, 10416 does nothing here, 4015 returns the switch summary, 10500 to
// 10505 set the remote width choice, and any other id goes to LineCommand.
std::string MenuCommand(int id) {
  if (id == 4014) {
    GetMonitor().RecomputeAll();
    return "";
  }
  if (id == 10416) return "";  // the page shows its layout editor itself
  if (id == 4015) return SwitchSummary();
  if (id >= 10500 && id <= 10505) return SetRemoteWidthChoice(id);
  return LineCommand(id);
}

const char* ModeName(int mode) { return mode == 1 ? "Chromebook Mode" : "PXE Mode"; }

// Opening the monitor in a mode: PXE mode needs this program to serve DHCP, and a monitor
// open in the other mode is switched only when the operator agrees.
std::string OpenCommand(const CommandArgs& args) {
  Monitor& m = GetMonitor();
  // Without a "mode" argument the current mode is kept.
  const int mode = ArgInt(args, "mode", m.Mode());
  if (mode != 0 && mode != 1) return "The mode must be 0 (PXE) or 1 (Chromebook)";
  if (mode == 0 && !DhcpEnabled(GetNetbootGlobals().autostart)) {
    const char* text = "Panorel can not run unless this program is configured as the DHCP server\n";
    GetConsole().Notify("DHCP needed", text);
    return text;
  }
  // The operator is asked only when the mode differs and the monitor is already open; declining
  // returns "" and leaves the mode as it was.
  if (mode != m.Mode() && MonitorPresence().Open()) {
    const std::string question = FormatText(
        "Panorel System Monitor is already open in the %s configuration.\r\n\r\nWould you like to close that "
        "configuration and relaunch in %s?",
        ModeName(m.Mode()), ModeName(mode));
    if (GetConsole().Ask("Relaunch Layout?", question, Buttons::kYesNo, Answer::kNo) != Answer::kYes) return "";
  }
  // SetMode does nothing when the mode is unchanged and the monitor is already open.
  m.SetMode(mode);
  return "";
}

}  // namespace

MonitorView CurrentMonitorView() { return GetMonitor().View(); }

uint64_t WaitForMonitorChange(uint64_t seen, int timeout_ms) { return GetMonitor().WaitForChange(seen, timeout_ms); }

// "redraw" and "summary" reuse the menu ids 4014 and 4015; any other name returns an error naming
// it.
std::string RunMonitorCommand(const std::string& command, const std::map<std::string, std::string>& args) {
  if (command == "addgroup") return AddGroupCommand(args);
  if (command == "save") return SaveCommand(args);
  if (command == "load") return LoadCommand(args);
  if (command == "delete") return DeleteCommand(args);
  if (command == "slot") return EditSlotCommand(args);
  if (command == "scale") return ScaleCommand(args);
  if (command == "line") return LineCommand(ArgInt(args, "id", 0));
  if (command == "menu") return MenuCommand(ArgInt(args, "id", 0));
  if (command == "redraw") return MenuCommand(4014);
  if (command == "remote") return RemoteView(ArgText(args, "ip"), ArgInt(args, "screen", 0));
  if (command == "info") return OpenSystemInformation(ArgText(args, "ip"));
  if (command == "report") return OpenSystemReport(ArgText(args, "ip"), ArgText(args, "type"));
  if (command == "switch") return MarkUnmanagedSwitch(ArgText(args, "ip"));
  if (command == "summary") return MenuCommand(4015);
  if (command == "open") return OpenCommand(args);
  return "Unknown monitor command: " + command;
}

// Returns null when the address matches no client, the entry can't be copied or it holds no
// picture; content_type is set only on success. The returned pointer shares ownership of the
// picture with the copied entry.
std::shared_ptr<const std::string> MonitorThumbnail(const std::string& ip, std::string& content_type) {
  int server = -1, index = -1;
  if (!FindClientByAddressText(ip, server, index)) return nullptr;
  DhcpClientEntry entry;
  if (!GetDhcpServer(server).Pool().CopyEntry(index, entry) || !entry.thumbnail) return nullptr;
  content_type = "image/bmp";
  return entry.thumbnail;
}
