// The system monitor as the page reads it: the whole model, and for each page's event stream
// only the slots that moved since that page's last event, with only their changed fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/monitor_view.h"

// {"version","title","mode","layout","scale","line1","line2","start","layouts","groups","slots"}.
std::string MonitorModelJson(const MonitorView& view);

// What one page has been sent. The first event, and any after the layout or a model-wide
// value (title, scale, display texts, layout list) changed, is the whole model; otherwise
// {"version":n,"slots":[{"ip":...,changed fields}]}. A slot that moved without a visible
// field changing is sent as its "ip" alone, so the page fetches its screen picture again.
class MonitorStreamDiff {
 public:
  static constexpr size_t kSlotFields = 13;
  using SlotFields = std::array<std::string, kSlotFields>;  // JSON values, in the model's order

  // `whole`: send the whole model on every change (the comparison the benchmark draws).
  explicit MonitorStreamDiff(bool whole = false) : whole_(whole) {}

  // The event for a page that has seen version `seen` (0: nothing yet); moves `seen` to
  // the version the event describes.
  std::string Event(const MonitorView& view, uint64_t& seen);

 private:
  bool whole_;
  bool started_ = false;
  uint64_t layout_version_ = 0;
  std::string head_;
  std::vector<SlotFields> sent_;
};
