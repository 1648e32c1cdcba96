// The endpoint's slot rules as pure functions on the table (held under its lock by the
// caller): who gets a slot for a script request, what one slot-timer pass does, and the
// slot list the panel shows. Nothing here logs, waits or touches the network.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chromebook/run_context.h"
#include "chromebook/slot.h"

// What a script request from `address` is answered with.
struct ScriptDecision {
  enum Kind { kBusy, kReentry, kNewRun } kind = kBusy;
  int index = -1;
  std::string log;  // for the server log, once the lock is let go
};

// Finds or takes the slot of `address`: re-entry only for the slot in use by that address
// whose manual tests are pending in the developer console's shell; otherwise a new run
// (numbered `run_id`) in its old slot or the lowest free one. `end_of_run_running` tells
// whether a slot's end-of-run thread of an earlier run still works.
ScriptDecision DecideScriptRequest(std::array<Slot, kSlotCount>& slots, const std::string& address,
                                   const RunContext& ctx, uint64_t run_id,
                                   const std::function<bool(int)>& end_of_run_running);

// Clears `slot` for a new run of `address` and fills in what the panel has stored for every
// run (user fields, and the states of the condition grade and manual tests).
void StartNewRun(Slot& slot, const std::string& address, const RunContext& ctx, uint64_t run_id);

// The start of the run, recorded once its first script goes out.
void MarkRunStarted(Slot& slot, int64_t tick, const std::string& date, const std::string& time);

struct TimerPassResult {
  int active = 0;             // slots in use that have posted
  std::vector<int> finished;  // slots closed in this pass whose end of run is to start
};

// One pass of the 2-second slot timer: timed statuses, phases, liveness.
TimerPassResult SlotTimerPass(std::array<Slot, kSlotCount>& slots);

// The panel's slot list, header first: every slot that has held a device.
std::vector<std::string> BuildSlotList(const std::array<Slot, kSlotCount>& slots, bool manual_tests);

// Slots in use.
int SlotsInUse(const std::array<Slot, kSlotCount>& slots);
