// One device run in the endpoint's table of 60 slots: who the device is, where its run stands,
// and the record its posts fill. Slots are read and written only under the table's lock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "chromebook/device_record.h"

constexpr int kSlotCount = 60;

// Phases of a run.
enum SlotPhase {
  kPhaseRunning = 0,
  kPhasePressSpace = 4,   // shows "Press Space then Enter"
  kPhaseFinished = 8,     // waiting for the slot timer to start the end of the run
  kPhaseClosed = 9,       // end of run started
  kPhaseStopped = 1000,   // the operator stopped the slot (ends the manual-test wait)
};

struct Slot {
  // endpoint (who and where)
  std::string client_address;  // dotted IPv4
  std::string shell;           // "bash", "normal" or ""
  std::string status;          // the current stage text (255)
  std::string previous_status;
  int elapsed_minutes = 0, elapsed_seconds = 0;
  int phase = kPhaseRunning;
  int failed = 0;
  int failure_reason = 0;      // 0 enrollment failure, 1 battery failure
  std::string failure_text;    // the FAIL banner's reason ("Enrollment Failure!")
  int first_post_pending = 0;
  int in_use = 0;
  int posted = 0;
  int lives = 0;
  int pass_counter = 0;        // timer passes, for the slot-list marker and "Press Space"
  int awaiting_web_results = 0;
  std::string manual_tests;    // "Incomplete" or "Done"
  std::string user_fields_state;  // "Need" or "Done"
  std::string condition_grade;    // "Need" or the grade name
  bool end_of_run_started = false;  // set once per run when the end of the run is launched
  bool released_this_pass = false;  // shown with one more leading blank in the slot list
  std::string start_date, start_time;
  int64_t start_tick = 0;      // milliseconds, monotonic
  uint64_t run_id = 0;         // new for every run in the slot; the end of run checks it
  // run state machine
  std::string routine_prefix;  // "" for "bash", "--action=run_routine --routine=" otherwise
  bool battery_drain_started = false;
  int power_wait_seconds = 0, power_wait_start = 0;    // power-cable wait counters
  int manual_wait_seconds = 0, manual_wait_start = 0;  // manual-test wait counters
  int vpd_posts = 0;           // posts seen under "Collecting Data (VPD)"
  int64_t stage_start_tick = 0;  // start of the timed stage being measured (storage read, ...)
  // the device
  DeviceRecord record;

  bool IsChromeboxOrBase() const {
    return record.chassis_type == "Chromebox" || record.chassis_type == "Chromebase";
  }
};

// The table, allocated once. Every access goes through With(), which holds the lock for the
// call; callers copy out what they need and never do I/O, waits or child processes inside.
class SlotTable {
 public:
  // Runs `fn` on the slots under the lock (waited for at most 50 s, then run anyway, as the
  // table has always done, after logging it).
  void With(const std::function<void(std::array<Slot, kSlotCount>&)>& fn);

  // Exact match on client address, then on serial number, slot 0 first; -1 when none.
  static int Lookup(const std::array<Slot, kSlotCount>& slots, const std::string& text);
  // The lowest-numbered slot not in use; -1 when all are.
  static int FreeSlot(const std::array<Slot, kSlotCount>& slots);

 private:
  std::timed_mutex mutex_;
  std::array<Slot, kSlotCount> slots_;
};

// Milliseconds on the monotonic clock, for start ticks and stage durations.
int64_t ChromebookTick();
