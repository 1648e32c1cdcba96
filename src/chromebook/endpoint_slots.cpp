/*
 * Implements the slot rules on a table the caller holds locked. DecideScriptRequest finds the
 * requesting address's slot or a free one and resets it through StartNewRun. SlotTimerPass
 * advances each slot's timed status, phase and liveness once per timer pass. BuildSlotList renders
 * the table as fixed-width rows. SlotTimerPass sets released_this_pass, which BuildSlotList reads
 * in the same pass to indent the number of a slot just freed.
 */
#include "chromebook/endpoint_slots.h"

#include <algorithm>

#include "foundation/log.h"

namespace {

// Statuses shown with the time spent in them.
const char* const kTimedStatuses[] = {"Testing (Memory)", "Testing (Battery)", "Testing (Storage/Bad Blocks)",
                                      "Updating OS"};

// A new run starts with five lives, and each pass without a post takes one. A device that never
// posts therefore loses its slot on the fifth timer pass.
constexpr int kLivesAfterScript = 5;
constexpr int kPressSpacePasses = 4;
// Above ten counted passes of a Rebooting or reboot-prompt status, Marker flags the slot as
// waiting longer than usual.
constexpr int kMarkerPasses = 10;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Each timer pass counts as two seconds, and at 60 the seconds roll into a minute. For example,
// 0:58 plus one pass gives 1:00.
void AdvanceTimer(Slot& slot) {
  slot.elapsed_seconds += 2;
  if (slot.elapsed_seconds >= 60) {
    slot.elapsed_seconds -= 60;
    ++slot.elapsed_minutes;
  }
}

// The field cut to its column and padded to it.
std::string Column(const std::string& text, int width) { return FormatText("%-*.*s", width, width, text.c_str()); }

// Row marker: '*' for a busy slot and a blank for a free one. On a long wait it is '!' when free,
// 'W' when awaiting web results, and '~' otherwise.
char Marker(const Slot& slot) {
  // The pass counter and the operator's stop both mark a slot that waits longer than usual.
  bool long_wait = slot.pass_counter > kMarkerPasses || slot.phase == kPhaseStopped;
  if (!long_wait) return slot.in_use ? '*' : ' ';
  if (!slot.in_use) return '!';
  return slot.awaiting_web_results ? 'W' : '~';
}

}  // namespace

void StartNewRun(Slot& slot, const std::string& address, const RunContext& ctx, uint64_t run_id) {
  // Resetting to a default Slot also clears end_of_run_started and failed, so the new run can
  // launch its own end-of-run thread. An earlier thread still running sees the changed run_id and
  // leaves this slot's in_use alone.
  slot = Slot();
  slot.client_address = address;
  slot.in_use = 1;
  slot.lives = kLivesAfterScript;
  slot.first_post_pending = 1;
  slot.posted = 0;
  slot.run_id = run_id;
  const std::vector<std::string>& stored = ctx.settings.user_field_values;
  bool any_stored = std::any_of(stored.begin(), stored.end(), [](const std::string& v) { return !v.empty(); });
  // Stored values apply only with a template, auto-apply on, and at least one non-empty stored
  // value. The list is then resized to the profile's field count, and any empty entry leaves the
  // state at Need. For example, stored {"A", ""} for two fields gives Need.
  if (!ctx.profile.user_fields_template.empty() && ctx.settings.auto_apply_user_fields && any_stored) {
    slot.record.user_field_values = stored;
    if (!ctx.profile.user_fields.empty()) slot.record.user_field_values.resize(ctx.profile.user_fields.size());
    const auto& values = slot.record.user_field_values;
    bool any_empty = std::any_of(values.begin(), values.end(), [](const std::string& v) { return v.empty(); });
    slot.user_fields_state = any_empty ? "Need" : "Done";
  }
  if (!ctx.profile.system_condition_file.empty()) slot.condition_grade = "Need";
  if (ctx.ManualTestsConfigured()) slot.manual_tests = "Incomplete";
}

void MarkRunStarted(Slot& slot, int64_t tick, const std::string& date, const std::string& time) {
  slot.start_tick = tick;
  slot.start_date = date;
  slot.start_time = time;
}

ScriptDecision DecideScriptRequest(std::array<Slot, kSlotCount>& slots, const std::string& address,
                                   const RunContext& ctx, uint64_t run_id,
                                   const std::function<bool(int)>& end_of_run_running) {
  ScriptDecision decision;
  int index = -1;
  for (int i = 0; i < kSlotCount && index < 0; ++i) {
    if (slots[i].client_address == address) index = i;
  }
  if (index >= 0) {
    Slot& own = slots[index];
    // Re-entry needs a busy slot whose manual tests are not Done and whose shell is bash.
    // Switching the shell to normal means a second request from that address starts a new run in
    // the same slot.
    if (own.in_use && ctx.ManualTestsConfigured() && own.manual_tests != "Done" && own.shell == "bash") {
      own.shell = "normal";
      decision.kind = ScriptDecision::kReentry;
      decision.index = index;
      return decision;
    }
  } else {
    // A known address that does not re-enter reuses its own slot even while that slot is in use;
    // only unknown addresses take a free one.
    index = SlotTable::FreeSlot(slots);
  }
  if (index < 0) {
    decision.log = "All slots are currently busy.   Try again later!\n";
    return decision;
  }
  // Nothing is stopped here; the message only goes to the log, and the new run's id keeps the
  // earlier thread from freeing the slot.
  if (end_of_run_running(index)) {
    decision.log += FormatText("\n*****  Killing previous thread on index %d that never completed properly!!  *****\n\n",
                               index);
  }
  decision.log += FormatText("\n*****  Starting new Chromebook process on index %d (%p)  *****\n\n", index,
                             static_cast<void*>(&slots[index]));
  StartNewRun(slots[index], address, ctx, run_id);
  decision.kind = ScriptDecision::kNewRun;
  decision.index = index;
  return decision;
}

TimerPassResult SlotTimerPass(std::array<Slot, kSlotCount>& slots) {
  TimerPassResult result;
  for (int i = 0; i < kSlotCount; ++i) {
    Slot& slot = slots[i];
    // Cleared first so that only slots released in this pass are indented in the list.
    slot.released_this_pass = false;
    if (slot.in_use && slot.posted) ++result.active;
    // Contains still matches once the timer suffix is added, so the first matching base is
    // rewritten each pass. For example, "Testing (Memory) 00:58" becomes "Testing (Memory) 01:00".
    for (const char* base : kTimedStatuses) {
      if (!Contains(slot.status, base)) continue;
      AdvanceTimer(slot);
      slot.status = FormatText("%s %02d:%02d", base, slot.elapsed_minutes, slot.elapsed_seconds);
      break;
    }
    if (Contains(slot.status, "CPU/")) AdvanceTimer(slot);

    // Finished becomes Closed in the same pass, so a run enters finished at most once, and only if
    // its end of run has not started yet.
    if (slot.phase == kPhaseFinished) {
      slot.phase = kPhaseClosed;
      slot.status = slot.failed ? "Failed!" : "Passed!";
      if (!slot.end_of_run_started) result.finished.push_back(i);
    }
    if (slot.phase == kPhasePressSpace) slot.status = "Press Space then Enter";
    // A press-space slot counts passes 1 to 4, turns Finished on the fourth, and closes on the
    // next pass.
    if (Contains(slot.status, "Rebooting") || Contains(slot.status, "Press Space then Enter")) ++slot.pass_counter;
    // The reboot prompt stays up for four passes before the run counts as finished.
    if (slot.phase == kPhasePressSpace && slot.pass_counter >= kPressSpacePasses) slot.phase = kPhaseFinished;

    if (!slot.in_use) continue;
    // Lives fall only while nothing has been posted; at zero the busy slot is freed and flagged
    // for this pass's list.
    if (!slot.posted && slot.lives > 0) --slot.lives;
    if (slot.lives == 0) {
      slot.in_use = 0;
      slot.released_this_pass = true;
    }
  }
  return result;
}

std::vector<std::string> BuildSlotList(const std::array<Slot, kSlotCount>& slots, bool manual_tests) {
  size_t longest_model = 0, longest_serial = 0;
  for (const Slot& slot : slots) {
    if (slot.client_address.empty()) continue;
    longest_model = std::max(longest_model, slot.record.model.size());
    longest_serial = std::max(longest_serial, slot.record.serial_number.size());
  }
  // Widths fit the longest model and serial plus two, clamped to 12–32 and 14–32, and status takes
  // the rest of 83. For example, a model of 10 and a serial of 12 give widths 12, 14 and 57.
  const int model_width = std::clamp(static_cast<int>(longest_model) + 2, 12, 32);
  const int serial_width = std::clamp(static_cast<int>(longest_serial) + 2, 14, 32);
  const int status_width = 83 - model_width - serial_width;

  std::vector<std::string> list;
  std::string header = FormatText("  %-6s %-17s", "SLOT", "VENDOR") + Column("MODEL", model_width) + " " +
                       Column("SERIAL#", serial_width) + " " + Column("STATUS", status_width);
  if (manual_tests) header += "MANUAL TESTS";
  list.push_back(header);
  for (int i = 0; i < kSlotCount; ++i) {
    const Slot& slot = slots[i];
    if (slot.client_address.empty()) continue;
    // A slot freed this pass has its number shifted one space right.
    std::string number = FormatText(slot.released_this_pass ? " %2d)" : "%2d)", i);
    std::string row = std::string(1, Marker(slot)) + " " + Column(number, 6) + " " +
                      Column(slot.record.manufacturer, 17) + Column(slot.record.model, model_width) + " " +
                      Column(slot.record.serial_number, serial_width) + " " + Column(slot.status, status_width);
    if (manual_tests) {
      std::string manual = slot.manual_tests;
      // A real grade is appended in brackets; the Need placeholder is not.
      if (!slot.condition_grade.empty() && slot.condition_grade != "Need") manual += " (" + slot.condition_grade + ")";
      row += Column(manual, 18);
    }
    // Cut at the first CR or LF so each slot stays one line; with neither, the whole row is kept.
    row = row.substr(0, row.find_first_of("\r\n"));
    list.push_back(row);
  }
  return list;
}

int SlotsInUse(const std::array<Slot, kSlotCount>& slots) {
  return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const Slot& s) { return s.in_use != 0; }));
}
