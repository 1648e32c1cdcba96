// The system monitor's state: the current mode and layout, every slot's computed state and
// texts, and the version numbers pages follow. One lock guards it all; client entries and
// Chromebook runs are read as copies (the pool's and the slot table's locks are taken inside
// this one, never the other way round), and no file, box or network work happens under it.
#pragma once

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "monitor/layout.h"
#include "monitor/layout_files.h"
#include "monitor/monitor_view.h"
#include "monitor/slot_state.h"

class Monitor {
 public:
  // What a slot shows, kept between computations (the state machine needs the last state).
  struct Slot {
    int state = kSlotIdle;
    std::string image = kImageNoConnection;
    SlotLines lines;
    std::string progress;
    bool apple = false;
    const std::string* thumbnail = nullptr;  // identity only: a new picture is a change
    uint64_t version = 0;
  };

  // Loads "layout.ini" and the layout it names for the current mode the first time it is
  // needed.
  void EnsureOpen();
  // Forgets the layout (the next use loads it again).
  void Clear();

  MonitorView View();
  uint64_t Version();
  uint64_t WaitForChange(uint64_t seen, int timeout_ms);

  // Recomputes every slot; the slots of `address` only; the slots whose entry's changed flag
  // is set (clearing it). Nothing while no layout was opened.
  void RecomputeAll();
  void RecomputeAddress(const std::string& address);
  void ChangeScan();
  // A Chromebook run was taken or changed: in Chromebook mode every slot is recomputed.
  void ChromebookSessionsChanged();

  int Mode();
  Layout CurrentLayout();
  std::string LayoutName();
  LayoutSettings Settings();
  std::string Start();
  void SetStart(const std::string& start);

  // Makes `layout` (read from the file named `name`, "" none) the current one and writes
  // "layout.ini" when the name changed.
  void Install(const Layout& layout, const std::string& name);
  // Changes the current layout; `geometry` says whether groups or slots moved.
  void Edit(const std::function<void(Layout&)>& change, bool geometry);
  // Switches to the other mode's layouts (its "layout.ini" and layout).
  void SetMode(int mode);

 private:
  // Both return the detailed log lines of slots whose state or picture moved, for the
  // caller to write once the lock is released.
  std::string RecomputeLocked(const std::vector<size_t>& which, bool only_changed);
  std::string LayoutChangedLocked();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int mode_ = 0;
  Layout layout_;
  LayoutSettings settings_;
  std::string start_;
  std::vector<Slot> slots_;
  uint64_t version_ = 1;
  uint64_t layout_version_ = 1;
};

Monitor& GetMonitor();
