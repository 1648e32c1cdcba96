// The enrollment check's answer: an enrolled device fails its run; one that is not enrolled
// goes on to the diagnostics with its battery readings checked for plausibility.
#include <cstdlib>
#include <string>

#include "chromebook/piece_text.h"

namespace {

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Readings no working battery gives: it is recorded as missing and gets no drain test.
void DropImplausibleBattery(Slot& slot, const RunContext& ctx) {
  DeviceRecord& r = slot.record;
  bool implausible = Number(r.battery_full_charge) < 100 ||
                     (Number(r.battery_capacity) < 5 && Number(r.battery_charge_now) < 1000);
  if (!implausible) return;
  r.battery_present = "NO";
  r.battery_health = 0;
  r.battery_health_known = false;
  r.battery_drain_result = "N/A";
  r.battery_health_result = "FAIL";
  slot.elapsed_minutes = 0;
  slot.elapsed_seconds = 0;
  slot.stage_start_tick = ctx.tick ? ctx.tick() : 0;
}

}  // namespace

bool IsEnrollmentAnswer(const Slot& slot, const std::string& text) {
  if (text.find("enterprise enrolled") != std::string::npos) return true;
  return slot.status.find("Checking Enrollment Status") != std::string::npos &&
         text.find("ZPX_STATUS") == std::string::npos;
}

bool RecordEnrollment(Slot& slot, const std::string& text, const RunContext& ctx) {
  if (text.find("not enterprise enrolled") != std::string::npos) {
    slot.record.enrolled = "No";
    DropImplausibleBattery(slot, ctx);
    return false;
  }
  slot.failed = 1;
  slot.failure_reason = 0;
  slot.failure_text = "Enrollment Failure!";
  slot.record.enrolled = "Yes";
  return true;
}
