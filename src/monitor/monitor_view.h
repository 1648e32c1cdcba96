// What the console shows of the system monitor, and the operator's commands to it. The
// monitor keeps one version number that moves with every change; each slot carries the
// version of its own last change, so that a page can be sent only what moved.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct MonitorGroupView {
  int x = 0, y = 0, width = 0, height = 0;  // canvas pixels, after scaling
  std::string label;
  std::string server;
};

struct MonitorSlotView {
  std::string ip;
  std::string alias;
  int group = 0;
  int x = 0, y = 0, width = 0, height = 0;  // inside the group, after scaling
  int state = 0;                            // 0 idle ... 6 no DHCP
  std::string image;                        // role of the picture: "WAITING", ..., "THUMBNAIL"
  std::string line1, line2;                 // the texts under the slot, as drawn
  std::string progress;                     // drawn inside the slot; "" none
  bool apple = false;
  uint64_t version = 0;                     // the monitor version of this slot's last change
};

struct MonitorView {
  uint64_t version = 0;         // moves with every change
  uint64_t layout_version = 0;  // moves when groups, slots or their geometry change
  std::string title;
  int mode = 0;                 // 0 PXE mode, 1 Chromebook mode
  std::string layout;           // file name of the current layout; "" none
  int scale = 100;
  int line1 = 10420, line2 = 10426;  // menu identifiers of the display-text choices
  std::string start;                 // the layout editor's starting-IP field
  std::vector<std::string> layouts;  // layout files of the mode's folder
  std::vector<MonitorGroupView> groups;
  std::vector<MonitorSlotView> slots;
};

MonitorView CurrentMonitorView();
// Waits up to `timeout_ms` for a version other than `seen`; returns the current version.
uint64_t WaitForMonitorChange(uint64_t seen, int timeout_ms);

// Runs an operator command; "" on success, else the error to show (boxes with the monitor's
// own texts also go to the console). Arguments are the texts the page sent:
//   addgroup rows columns label server start width [name]   slot slot(index) [ip] [alias]
//   save [name]   load name   delete name (asks first)        scale factor(percent)
//   line id   menu id (any monitor menu item)   redraw
//   open [mode(0 PXE, 1 Chromebook)] (a page opens the monitor; PXE mode needs DHCP served)
//   remote ip [screen(width)]   info ip   report ip type(pdf|xml|csv)
//   switch ip (Mark as UNMANAGED SWITCH)   summary (Switch Summary)
std::string RunMonitorCommand(const std::string& command, const std::map<std::string, std::string>& args);

// The screen picture of the client at `ip` (encoded, with its content type); null when the
// slot has none.
std::shared_ptr<const std::string> MonitorThumbnail(const std::string& ip, std::string& content_type);
