// Whether a live view (the system monitor, the list view) counts as open: while a page holds
// its event stream and for a grace time after the last one left, so that a page reload does
// not close and reopen it.
#pragma once

#include <cstdint>
#include <mutex>

class ViewPresence {
 public:
  static constexpr int64_t kGraceMs = 5000;

  void Enter();
  void Leave();
  bool Open() const;
  int Holders() const;

 private:
  mutable std::mutex mutex_;
  int holders_ = 0;
  int64_t left_at_ms_ = -1;  // steady time the last holder left; -1 never held
};

ViewPresence& MonitorPresence();
ViewPresence& ListViewPresence();
