// The battery: its uevent file or single sysfs files, its health, the drain test readings,
// and the battery pieces that follow the chassis evaluation.
#include <cmath>

#include "chromebook/parse_rules.h"
#include "chromebook/parse_text.h"
#include "chromebook/scripts.h"
#include "foundation/log.h"
#include "reports/log_scan.h"

namespace {

// "Full" while running on the battery reads as discharging: the two time averages differ.
std::string BatteryStatus(const std::string& status, const std::string& to_empty,
                          const std::string& to_full) {
  // Any status other than "Full" passes through unchanged. For "Full", averages of "3600" and "0"
  // give "Discharging", while two equal averages give "Charging".
  if (status != "Full") return status;
  return to_empty != to_full ? "Discharging" : "Charging";
}

void SetStatus(DeviceRecord& r, const std::string& status) {
  r.battery_status = BatteryStatus(status, r.battery_time_to_empty, r.battery_time_to_full);
  // battery_present is "YES" only for a Discharging status; every other status gives "NO".
  r.battery_present = r.battery_status == "Discharging" ? "YES" : "NO";
}

void SetModel(DeviceRecord& r, const std::string& model) {
  // A model containing "DELL" keeps only the trimmed text after those 4 letters and forces the
  // maker to "Dell". For example, "DELL 7FHHV" gives model "7FHHV".
  size_t dell = model.find("DELL");
  if (dell != std::string::npos) {
    r.battery_model = TrimBlanks(model.substr(dell + 4));
    r.battery_manufacturer = "Dell";
  } else {
    r.battery_model = model;
  }
}

void ParseUeventFile(DeviceRecord& r, const std::string& text) {
  // Each key carries its "=", so "POWER_SUPPLY_CHARGE_FULL=" cannot match the
  // "POWER_SUPPLY_CHARGE_FULL_DESIGN=" line.
  auto value = [&](const char* key, size_t capacity) { return EqualsValue(text, key, "POWER_", capacity); };
  r.battery_manufacturer = value("POWER_SUPPLY_MANUFACTURER=", 32);
  r.battery_serial = value("POWER_SUPPLY_SERIAL_NUMBER=", 32);
  r.battery_technology = value("POWER_SUPPLY_TECHNOLOGY=", 16);
  r.battery_design_charge = value("POWER_SUPPLY_CHARGE_FULL_DESIGN=", 16);
  r.battery_design_voltage = value("POWER_SUPPLY_VOLTAGE_MIN_DESIGN=", 16);
  r.battery_full_charge = value("POWER_SUPPLY_CHARGE_FULL=", 16);
  r.battery_voltage_now = value("POWER_SUPPLY_VOLTAGE_NOW=", 16);
  r.battery_current_now = value("POWER_SUPPLY_CURRENT_NOW=", 16);
  r.battery_charge_now = value("POWER_SUPPLY_CHARGE_NOW=", 16);
  r.battery_capacity = value("POWER_SUPPLY_CAPACITY=", 16);
  // Both time averages must be stored before SetStatus, because BatteryStatus compares them.
  r.battery_time_to_empty = value("POWER_SUPPLY_TIME_TO_EMPTY_AVG=", 16);
  r.battery_time_to_full = value("POWER_SUPPLY_TIME_TO_FULL_AVG=", 16);
  // Runs after the manufacturer is stored, so a Dell model name overrides the manufacturer from
  // the file.
  SetModel(r, value("POWER_SUPPLY_MODEL_NAME=", 32));
  SetStatus(r, value("POWER_SUPPLY_STATUS=", 16));
  r.battery_uevent_complete = true;
  UpdateBatteryHealth(r);
}

void StoreIndividual(DeviceRecord& r, const std::string& name, const std::string& text) {
  // Both widths are cleaned up front and the file name picks which one to store. A name not listed
  // changes nothing, though health is still recomputed.
  std::string v32 = CleanValue(text, 32), v16 = CleanValue(text, 16);
  if (name == "manufacturer") r.battery_manufacturer = v32;
  else if (name == "model_name") SetModel(r, v32);
  else if (name == "serial_number") r.battery_serial = v32;
  else if (name == "charge_full_design") r.battery_design_charge = v16;
  else if (name == "voltage_min_design") r.battery_design_voltage = v16;
  else if (name == "charge_full") r.battery_full_charge = v16;
  else if (name == "voltage_now") r.battery_voltage_now = v16;
  else if (name == "capacity") r.battery_capacity = v16;
  else if (name == "time_to_empty_avg") r.battery_time_to_empty = v16;
  else if (name == "time_to_full_avg") r.battery_time_to_full = v16;
  else if (name == "charge_now") r.battery_charge_now = v16;
  else if (name == "status") SetStatus(r, v16);
  // Recomputed after every single file, so health becomes known once both charge values have
  // arrived, in either order.
  UpdateBatteryHealth(r);
}

// Accepts only non-empty digit-and-dot text. "12.5" counts as a reading, while "-3", "N/A" and ""
// do not.
bool IsReading(const std::string& text) {
  std::string v = CleanValue(text, 32);
  return !v.empty() && v.find_first_not_of("0123456789.") == std::string::npos;
}

// A drain reading: the charge of a uevent file, or the single charge_now value.
std::string Reading(const std::string& text) {
  // A post holding a whole uevent block yields its CHARGE_NOW line; any other post is taken as the
  // bare value.
  if (Has(text, "POWER_SUPPLY_")) return EqualsValue(text, "POWER_SUPPLY_CHARGE_NOW=", "POWER_", 16);
  return CleanValue(text, 16);
}

}  // namespace

// Health is full charge over design charge, in percent, and is marked unknown when the design
// value is not positive or no full charge was read.
void UpdateBatteryHealth(DeviceRecord& r) {
  double design = ParseDouble(r.battery_design_charge);
  double full = ParseDouble(r.battery_full_charge);
  if (design <= 0 || r.battery_full_charge.empty()) {
    r.battery_health = 0;
    r.battery_health_known = false;
    return;
  }
  // Readings above 100 fold back down. Full 4500 over design 5000 gives 90, and full 5500 over
  // design 5000 gives 110, which becomes 90.
  double health = full / design * 100.0;
  if (health > 100) health = 200 - health;
  r.battery_health = health;
  r.battery_health_known = true;
}

std::string ParseBatteryUevent(Slot& slot, int index, const std::string& text, const RunContext& ctx,
                               std::string& log) {
  DeviceRecord& r = slot.record;
  // The uevent contents are recognised by their manufacturer key. The echoed path line contains
  // "uevent" without that key and is kept as the location. Anything else goes to the single-file
  // parser.
  if (Has(text, "POWER_SUPPLY_MANUFACTURER")) {
    ParseUeventFile(r, text);
  } else if (Has(text, "uevent")) {
    r.battery_location = CleanValue(text, 260);
  } else {
    return ParseBatteryIndividual(slot, index, text, ctx, log);
  }
  return std::string();
}

std::string ParseBatteryIndividual(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  // Single files come in pairs of posts: one containing "Individual" names the next file (the name
  // follows the word's 10 letters), and the next post carries its value. Clearing the name
  // afterwards makes an unpaired value post be ignored.
  size_t at = text.find("Individual");
  if (at != std::string::npos) {
    r.battery_individual_next = CleanValue(text.substr(at + 10), 32);
  } else if (!r.battery_individual_next.empty()) {
    StoreIndividual(r, r.battery_individual_next, text);
    r.battery_individual_next.clear();
  }
  return std::string();
}

std::string ParseBatteryDrain(Slot& slot, int, const std::string& text, const RunContext& ctx,
                              std::string& log) {
  DeviceRecord& r = slot.record;
  // The file-naming posts of the single-file form carry no reading.
  if (Has(text, "Individual")) return std::string();
  std::string reading = Reading(text);
  // The first post sets the start charge and marks the drain as started. Every later post replaces
  // the end charge and recomputes the result.
  if (r.battery_start_charge.empty()) {
    slot.battery_drain_started = true;
    r.battery_start_charge = IsReading(reading) ? reading : "N/A";
    return std::string();
  }
  r.battery_end_charge = IsReading(reading) ? reading : "N/A";
  double start = ParseDouble(r.battery_start_charge), end = ParseDouble(r.battery_end_charge);
  // Start 4000 and end 3800 give (1 - 0.95) * 100 = 5. That is a FAIL only when 5 exceeds
  // battery_pcnt; equal passes. An end above the start gives a negative drain, which passes.
  if (!IsReading(r.battery_start_charge) || !IsReading(r.battery_end_charge) || start <= 0) {
    r.battery_drain = 0;
    r.battery_drain_result = "N/A";
  } else {
    r.battery_drain = (1.0 - end / start) * 100.0;
    r.battery_drain_result = r.battery_drain > ctx.settings.battery_pcnt ? "FAIL" : "PASS";
  }
  // TakeElapsed also zeroes the slot's clock for the next stage.
  r.battery_drain_duration = TakeElapsed(slot);
  log += FormatText("\n%s:  Battery Start Charge = %s, Battery End Charge = %s\n", r.serial_number.c_str(),
                    r.battery_start_charge.c_str(), r.battery_end_charge.c_str());
  return std::string();
}

std::string AnswerChassisEvaluation(Slot& slot, int, const std::string& text, const RunContext& ctx,
                                    std::string&) {
  // Only the post echoed by ChassisEvaluationPiece gets an answer.
  if (!Has(text, "Chassis Evaluation")) return std::string();
  const char* s = ctx.server_address.c_str();
  std::string piece;
  // A Chromebox or Chromebase has no battery, so it skips battery collection, stops powerd and
  // reports collection complete. The server's reply to that last post is run by bash.
  if (slot.IsChromeboxOrBase()) {
    piece += FormatText("echo \"ZPX_STATUS: Changing Power Settings\" | curl -s %s -d@-\n", s);
    piece += "sudo initctl stop powerd \n";
    piece += FormatText("echo \"ZPX_STATUS: Data Collection Complete!\" | curl -s %s -d@- | bash\n", s);
    return piece + kContinuationMarker;
  }
  // BAT0's uevent is preferred. Otherwise every power_supply directory with a charge_full file is
  // sent. Each path is echoed before its contents, matching the location-then-contents branches of
  // ParseBatteryUevent.
  const char* bat0 = "/sys/class/power_supply/BAT0/uevent";
  piece += FormatText("echo \"ZPX_STATUS: Collecting Data (battery:uevent)\" | curl -s %s -d@-\n", s);
  piece += FormatText("if test -f \"%s\"; then\n", bat0);
  piece += FormatText("echo \"%s\" | curl -s %s -d@-\n", bat0, s);
  piece += FormatText("cat \"%s\" | curl -s %s -d@-\n", bat0, s);
  piece += "else \n";
  piece += "for directory in /sys/class/power_supply/*; do \n";
  piece += "if [[ -f \"$directory/charge_full\" ]]; then \n";
  piece += FormatText("echo \"$directory/uevent\" | curl -s %s -d@-\n", s);
  piece += FormatText("cat \"$directory/uevent\" | curl -s %s -d@-\n", s);
  piece += "fi\n";
  piece += "done\n";
  piece += "fi\n";
  piece += "sleep 2\n";
  // The reply to this status post is piped into bash, so the server's answer becomes the next
  // commands the device runs.
  piece += FormatText("echo \"ZPX_STATUS: Finalizing Battery Data\" | curl -s %s -d@- | bash\n", s);
  return piece + kContinuationMarker;
}
