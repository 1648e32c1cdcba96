/*
 * Counts the pages holding a view under one mutex; the view is open while any holds it or within
 * kGraceMs of the count reaching zero, and a Leave with no holder changes nothing. Each view has
 * one static instance.
 */
#include "monitor/view_presence.h"

#include "platform/clock.h"

void ViewPresence::Enter() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++holders_;
}

void ViewPresence::Leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (holders_ > 0 && --holders_ == 0) left_at_ms_ = SteadyNowMs();
}

bool ViewPresence::Open() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return holders_ > 0 || (left_at_ms_ >= 0 && SteadyNowMs() - left_at_ms_ < kGraceMs);
}

int ViewPresence::Holders() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return holders_;
}

ViewPresence& MonitorPresence() {
  static ViewPresence presence;
  return presence;
}

ViewPresence& ListViewPresence() {
  static ViewPresence presence;
  return presence;
}
