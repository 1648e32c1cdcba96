/*
 * Holds the single Monitor's layout, slots and version numbers behind one mutex. EnsureOpen loads
 * the settings and layout file without the lock and installs them under it. LayoutChangedLocked
 * resets the slots, and RecomputeLocked builds each slot's next display from a Chromebook session
 * or a DHCP client entry, storing only those that differ. Each pass that changes anything moves
 * version_ once and wakes WaitForChange. Public methods collect log text under the lock and write
 * it only after releasing it.
 */
#include "monitor/monitor.h"

#include <chrono>

#include "foundation/chromebook_sessions.h"
#include "foundation/log.h"
#include "monitor/chromebook_slot.h"
#include "netboot/dhcp_server.h"

namespace {

// Compares everything drawn except version; the thumbnail is compared by pointer, so a new picture
// object counts as a change even with equal bytes.
bool SameShown(const Monitor::Slot& a, const Monitor::Slot& b) {
  return a.state == b.state && a.image == b.image && a.lines.line1 == b.lines.line1 &&
         a.lines.line2 == b.lines.line2 && a.progress == b.progress && a.apple == b.apple &&
         a.thumbnail == b.thumbnail;
}

bool AnyDhcpServerRunning() {
  for (int i = 0; i < DhcpServerCount(); ++i) {
    if (GetDhcpServer(i).running.load() == 1) return true;
  }
  return false;
}

// Called only after the mutex is released, so logging never runs under the monitor lock.
void WriteSlotLog(const std::string& log) {
  if (!log.empty() && LogLevel() >= 2) WriteLog(log, 1);
}

// Example: mode 0 with no DHCP server whose running flag is 1 gets the warning suffix, and mode 1
// gets the Chromebook suffix.
std::string TitleText(int mode) {
  std::string title = "ZPX System Monitor";
  if (mode == 0 && !AnyDhcpServerRunning()) title += " ... NO ACTIVE DHCP!!!";
  if (mode == 1) title += " .... Chromebook Mode";
  return title;
}

}  // namespace

// The mode is read under the lock, the files are read without it, and the result is installed only
// after checking again.
void Monitor::EnsureOpen() {
  int mode;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) return;
    mode = mode_;
  }
  LayoutSettings settings = LoadLayoutINI(mode);
  Layout layout;
  std::string name;
  if (!settings.layout.empty()) {
    std::optional<std::string> path = LayoutFilePath(mode, settings.layout);
    std::optional<Layout> read = path ? ReadLayoutFile(*path) : std::nullopt;
    if (read) {
      layout = *read;
      name = settings.layout;
    } else {
      WriteLogF(1, "Unable to load layout %s\n", settings.layout.c_str());
    }
  }
  std::string log;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Another caller may have opened the monitor, or SetMode may have changed the mode, while the
    // files were read; in either case this result is dropped.
    if (open_ || mode_ != mode) return;
    settings_ = settings;
    settings_.layout = name;
    layout_ = layout;
    open_ = true;
    log = LayoutChangedLocked();
  }
  WriteSlotLog(log);
}

void Monitor::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
  layout_ = Layout();
  settings_ = LayoutSettings();
  LayoutChangedLocked();
}

// Caller holds mutex_. Every slot goes back to its defaults and layout_version_ takes the new
// version, so a page can tell that groups or slots must be rebuilt rather than only redrawn.
std::string Monitor::LayoutChangedLocked() {
  slots_.assign(layout_.systems.size(), Slot());
  layout_version_ = ++version_;
  for (Slot& slot : slots_) slot.version = version_;
  std::string log = RecomputeLocked({}, false);
  changed_.notify_all();
  return log;
}

uint64_t Monitor::Version() {
  std::lock_guard<std::mutex> lock(mutex_);
  return version_;
}

uint64_t Monitor::WaitForChange(uint64_t seen, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate guards against spurious wakeups; the current version is returned even on
  // timeout, so the caller compares it with `seen`.
  changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return version_ != seen; });
  return version_;
}

// An empty `which` means every slot; out-of-range indices are skipped.
std::string Monitor::RecomputeLocked(const std::vector<size_t>& which, bool only_changed) {
  std::string log;
  std::vector<size_t> all;
  if (which.empty()) {
    for (size_t i = 0; i < slots_.size(); ++i) all.push_back(i);
  }
  const bool dhcp_enabled = DhcpEnabled(GetNetbootGlobals().autostart);
  bool moved = false;
  // version_ moves only on the first change of a pass, so all slots changed together share one
  // stamp. Example: version_ 7 and two changed slots give version_ 8 on both. Log lines are
  // written only when `logged` is true and the state or picture moved.
  auto show = [&](size_t i, Slot next, bool logged) {
    next.version = slots_[i].version;
    if (SameShown(next, slots_[i])) return;
    if (!moved) ++version_;
    moved = true;
    next.version = version_;
    if (logged && (next.state != slots_[i].state || next.image != slots_[i].image)) {
      log += FormatText("Monitor slot %s: state %d %s\n", layout_.systems[i].ip.c_str(), next.state, next.image.c_str());
    }
    slots_[i] = next;
  };
  for (size_t i : which.empty() ? all : which) {
    if (i >= slots_.size()) continue;
    const LayoutSystem& system = layout_.systems[i];
    if (mode_ == 1) {
      // Runs have no changed flag: the endpoint's notification recomputes every slot.
      if (only_changed) continue;
      ChromebookSlotShown shown =
          ShowChromebookSlot(layout_.line1, layout_.line2, FindChromebookSession(system.ip), system.ip, system.alias);
      Slot next;
      next.image = shown.image;
      next.lines = shown.lines;
      next.progress = shown.progress;
      show(i, next, true);
      continue;
    }
    SlotInput in;
    in.state = slots_[i].state;
    in.image = slots_[i].image;
    in.dhcp_enabled = dhcp_enabled;
    int server = -1, index = -1;
    in.linked = FindClientByAddressText(system.ip, server, index);
    if (in.linked) {
      DhcpPool& pool = GetDhcpServer(server).Pool();
      // If the entry can no longer be copied the slot keeps its previous display.
      if (!pool.CopyEntry(index, in.entry)) continue;
      // Used by ChangeScan, where only entries whose changed flag is set are recomputed.
      if (only_changed && in.entry.changed == 0) continue;
      in.server_running = GetDhcpServer(server).running.load() == 1;
      SlotOutcome out = ComputeSlotState(in);
      // The pool entry is written back only when needed. `in.entry` is refreshed from the written
      // entry, so the texts below use the updated model and progress.
      if (in.entry.changed != 0 || out.model || out.clear_progress) {
        pool.UpdateEntry(index, [&out, &in](DhcpClientEntry& e) {
          e.changed = 0;
          if (out.model) e.model = *out.model;
          if (out.clear_progress) e.progress.clear();
          in.entry = e;
        });
      }
      Slot next;
      next.state = out.state;
      next.image = out.image;
      next.apple = out.apple;
      next.lines = SlotTexts(layout_.line1, layout_.line2, out.state, in.entry, system.ip, system.alias);
      next.progress = in.entry.progress;
      next.thumbnail = out.image == kImageThumbnail ? in.entry.thumbnail.get() : nullptr;
      show(i, next, true);
    } else if (!only_changed) {
      Slot next = slots_[i];
      next.image = kImageNoConnection;
      next.apple = false;
      next.lines = SlotTexts(layout_.line1, layout_.line2, next.state, DhcpClientEntry(), system.ip, system.alias);
      next.progress.clear();
      next.thumbnail = nullptr;
      show(i, next, false);
    }
  }
  // Waiters are woken once per pass, only when some slot changed.
  if (moved) changed_.notify_all();
  return log;
}

void Monitor::RecomputeAll() {
  std::string log;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) log = RecomputeLocked({}, false);
  }
  WriteSlotLog(log);
}

void Monitor::RecomputeAddress(const std::string& address) {
  // An empty address means every slot.
  if (address.empty()) return RecomputeAll();
  std::string log;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return;
    std::vector<size_t> which;
    for (size_t i = 0; i < layout_.systems.size(); ++i) {
      if (layout_.systems[i].ip == address) which.push_back(i);
    }
    // An address that no slot shows changes nothing.
    if (!which.empty()) log = RecomputeLocked(which, false);
  }
  WriteSlotLog(log);
}

void Monitor::ChromebookSessionsChanged() {
  std::string log;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_ && mode_ == 1) log = RecomputeLocked({}, false);
  }
  WriteSlotLog(log);
}

void Monitor::ChangeScan() {
  std::string log;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) log = RecomputeLocked({}, true);
  }
  WriteSlotLog(log);
}

// Copies everything under the lock. The starting-IP fallback, the title (which checks DHCP
// servers) and the layout list are worked out after it is released.
MonitorView Monitor::View() {
  EnsureOpen();
  MonitorView view;
  std::string start;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    view.version = version_;
    view.layout_version = layout_version_;
    view.mode = mode_;
    view.layout = settings_.layout;
    view.scale = layout_.scale;
    view.line1 = layout_.line1;
    view.line2 = layout_.line2;
    start = start_;
    for (const LayoutGroup& g : layout_.groups) view.groups.push_back({g.x, g.y, g.width, g.height, g.label, g.server});
    for (size_t i = 0; i < layout_.systems.size(); ++i) {
      const LayoutSystem& s = layout_.systems[i];
      const Slot& slot = slots_[i];
      view.slots.push_back({s.ip, s.alias, s.group, s.x, s.y, s.width, s.height, slot.state, slot.image,
                            slot.lines.line1, slot.lines.line2, slot.progress, slot.apple, slot.version});
    }
  }
  // With no start set in PXE mode, the field falls back to the first DHCP server's pool lower
  // text.
  if (start.empty() && view.mode == 0 && DhcpServerCount() > 0) start = GetDhcpServer(0).Pool().LowerText();
  view.start = start;
  view.title = TitleText(view.mode);
  view.layouts = ListLayouts(view.mode);
  return view;
}

int Monitor::Mode() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mode_;
}

Layout Monitor::CurrentLayout() {
  EnsureOpen();
  std::lock_guard<std::mutex> lock(mutex_);
  return layout_;
}

std::string Monitor::LayoutName() {
  EnsureOpen();
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_.layout;
}

LayoutSettings Monitor::Settings() {
  EnsureOpen();
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

std::string Monitor::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  return start_;
}

void Monitor::SetStart(const std::string& start) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Setting the same text neither moves the version nor wakes anyone.
  if (start_ == start) return;
  start_ = start;
  ++version_;
  changed_.notify_all();
}

// The layout INI is saved after the lock is released, and only when the installed name differs
// from the previous one.
void Monitor::Install(const Layout& layout, const std::string& name) {
  EnsureOpen();
  LayoutSettings settings;
  int mode;
  bool renamed;
  std::string log;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    renamed = settings_.layout != name;
    settings_.layout = name;
    settings = settings_;
    mode = mode_;
    layout_ = layout;
    log = LayoutChangedLocked();
  }
  WriteSlotLog(log);
  if (renamed) SaveLayoutINI(mode, settings);
}

void Monitor::Edit(const std::function<void(Layout&)>& change, bool geometry) {
  EnsureOpen();
  std::string log;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    change(layout_);
    // Moving groups or slots resets every slot through LayoutChangedLocked. Other edits move
    // version_ even if no slot changes, so a page following it re-reads layout-wide fields such as
    // scale and line choices.
    if (geometry) {
      log = LayoutChangedLocked();
    } else {
      ++version_;
      log = RecomputeLocked({}, false);
      changed_.notify_all();
    }
  }
  WriteSlotLog(log);
}

void Monitor::SetMode(int mode) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reloads only when the mode changes or the monitor is closed; EnsureOpen then loads the new
    // mode's settings and layout.
    if (mode_ == mode && open_) return;
    mode_ = mode;
    open_ = false;
  }
  EnsureOpen();
}

Monitor& GetMonitor() {
  static Monitor monitor;
  return monitor;
}
