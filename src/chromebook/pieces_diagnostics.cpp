// The diagnostics piece a device gets once it is known not to be enrolled: OS update, battery
// drain, the cros-health-tool routines it supports, memtester, and the way the run ends.
#include <array>
#include <string>

#include "chromebook/piece_text.h"
#include "chromebook/scripts.h"

namespace {

// DiagnosticsPiece places these lines before the tests when update_chromeos is 1, or after them
// when it is 2.
std::string OsUpdateLines(const RunContext& ctx) {
  return StatusLine("Updating OS", ctx) +
         Served("update_engine_client -update | curl -s %s -d@-\n", ctx);
}

// True when at least one of the six test flags is set; DiagnosticsPiece shows "Beginning
// Diagnostics" only when this holds and diagnostics are enabled.
bool AnyAutomatedTest(const ChromebookSettings& s) {
  return s.test_battery || s.test_cpu || s.test_storage || s.test_sensors || s.test_bluetooth ||
         s.test_memory;
}

std::string BatteryDrainLines(const Slot& slot, const RunContext& ctx) {
  const DeviceRecord& record = slot.record;
  // The drain is skipped for a chromebox or base, for a battery whose health is "FAIL", and when
  // the battery location is unknown.
  bool drain = ctx.settings.test_battery && !slot.IsChromeboxOrBase() &&
               record.battery_health_result != "FAIL" && !record.battery_location.empty();
  if (!drain) return "";
  // The same charge_now lines run before and after the sleep, so the server receives two readings
  // taken battery_time seconds apart, e.g. 300 gives "sleep 300".
  std::string charge = BatteryReadLines(record, "charge_now", " \n", ctx);
  // StagePiece answers the piped "Unplug Power" status with PowerCableWaitPiece; the later
  // "Testing (Battery)" status makes HandlePost set battery_drain_started.
  return PipedStatusLine("Unplug Power", ctx) +
         Served("echo \"ZPX_STATUS: Testing (Battery)\" | curl -s %s -d@- \n", ctx) + charge +
         Fill("sleep %d\n", {std::to_string(ctx.settings.battery_time)}) + charge;
}

// Sets all fourteen routine results to "Unsupported"; this is used when the device lacks the
// diagnostic tool.
void MarkAllUnsupported(DeviceRecord& r) {
  for (std::string* result :
       {&r.disk_read, &r.nvme_self_test, &r.nvme_wear_level, &r.smart_check, &r.cpu_stress,
        &r.cpu_cache, &r.prime_search, &r.floating_point, &r.urandom, &r.accelerometer,
        &r.gyroscope, &r.magnetometer, &r.gravity_sensor, &r.bluetooth}) {
    *result = "Unsupported";
  }
}

// Adds only the routines the record marks as supported, each routine name preceded by the slot's
// routine prefix.
std::string StorageLines(const Slot& slot, const RunContext& ctx) {
  const DeviceRecord& r = slot.record;
  const std::string& prefix = slot.routine_prefix;
  const std::string& server = ctx.server_address;
  std::string lines;
  if (r.supports_disk_read) {
    lines += StatusLine("Testing (Storage/Read)", ctx) +
             Fill("cros-health-tool diag %sdisk_read --length_seconds=120 "
                  "--disk_read_routine_type=\"random\" --file_size_mb=10 | curl -s %s -d@-\n",
                  {prefix, server});
  }
  if (r.supports_nvme_self_test) {
    lines += StatusLine("Testing (Storage/SelfTest)", ctx) +
             Fill("cros-health-tool diag %snvme_self_test | curl %s -d@- \n", {prefix, server});
  }
  if (r.supports_nvme_wear_level) {
    lines += StatusLine("Testing (Storage/Wear)", ctx) +
             Fill("cros-health-tool diag %snvme_wear_level --wear_level_threshold=20 | "
                  "curl -s %s -d@- \n",
                  {prefix, server});
  }
  if (r.supports_smart_check) {
    lines += StatusLine("Testing (Storage/SMART)", ctx) +
             Fill("cros-health-tool diag %ssmartctl_check | curl %s -d@- \n", {prefix, server});
  }
  return lines;
}

std::string CpuLines(const Slot& slot, const RunContext& ctx) {
  const DeviceRecord& r = slot.record;
  int seconds = ctx.settings.cpu_test_time;
  // The CPU time is shared among the supported routines when there are 1 to 5 of them: 600 seconds
  // with 3 routines gives 200 each, and 100 with 3 gives 33. Any other count leaves the full time
  // for each routine.
  if (r.supported_cpu_routines >= 1 && r.supported_cpu_routines <= 5) {
    seconds /= r.supported_cpu_routines;
  }
  // On a normal shell the duration flag takes the routine's prefix, e.g.
  // "--cpu_stress_length_seconds=200"; otherwise it is "--length_seconds=200".
  bool normal = slot.shell == "normal";
  struct Routine {
    bool supported;
    const char* stage;
    const char* pattern;
    const char* duration_prefix;
  };
  const std::array<Routine, 5> routines = {{
      {r.supports_cpu_stress, "Testing (CPU/Stress)",
       "cros-health-tool diag %scpu_stress  --%slength_seconds=%d | curl -s %s -d@-\n", "cpu_stress_"},
      {r.supports_cpu_cache, "Testing (CPU/Cache)",
       "cros-health-tool diag %scpu_cache   --%slength_seconds=%d | curl -s %s -d@-\n", "cpu_stress_"},
      {r.supports_prime_search, "Testing (CPU/Prime)",
       "cros-health-tool diag %sprime_search --%slength_seconds=%d | curl -s %s -d@-\n", "cpu_stress_"},
      {r.supports_floating_point, "Testing (CPU/Float)",
       "cros-health-tool diag %sfloating_point_accuracy --%slength_seconds=%d | curl -s %s -d@-\n",
       "cpu_stress_"},
      {r.supports_urandom, "Testing (CPU/URandom)",
       "cros-health-tool diag %surandom --%slength_seconds=%d | curl -s %s -d@-\n", "urandom_"},
  }};
  std::string lines;
  for (const Routine& routine : routines) {
    if (!routine.supported) continue;
    lines += StatusLine(routine.stage, ctx) +
             Fill(routine.pattern, {slot.routine_prefix, normal ? routine.duration_prefix : "",
                                    std::to_string(seconds), ctx.server_address});
  }
  // The pause is added only when at least one CPU routine was emitted.
  if (!lines.empty()) lines += "sleep 2\n";
  return lines;
}

// Changes the record when the tool is missing, which is why the slot is taken by non-const
// reference.
std::string RoutineLines(Slot& slot, const RunContext& ctx) {
  DeviceRecord& r = slot.record;
  const ChromebookSettings& s = ctx.settings;
  if (!r.diagnostic_tool) {
    MarkAllUnsupported(r);
    return "";
  }
  std::string lines;
  if (s.test_storage) lines += StorageLines(slot, ctx);
  if (s.test_cpu) lines += CpuLines(slot, ctx);
  if (s.test_sensors && r.supports_sensors) {
    lines += StatusLine("Testing (Sensors)", ctx) +
             Fill("cros-health-tool diag %ssensitive_sensor | curl -s %s -d@-\n",
                  {slot.routine_prefix, ctx.server_address}) +
             "sleep 2\n";
  }
  if (s.test_bluetooth && r.supports_bluetooth) {
    lines += StatusLine("Testing (Bluetooth)", ctx) +
             Fill("cros-health-tool diag %sbluetooth_scanning | curl -s %s -d@-\n",
                  {slot.routine_prefix, ctx.server_address}) +
             "sleep 2\n";
  }
  return lines;
}

}  // namespace

// Steps, in order: banner, optional early OS update, browser tab for manual tests, battery drain,
// routines, memtester, optional late update, then a piped "Rebooting" or "Process Complete" status
// that StagePiece turns into CompletionAnswer.
std::string DiagnosticsPiece(Slot& slot, int index, const RunContext& ctx, std::string& log) {
  const ChromebookSettings& s = ctx.settings;
  std::string piece = StartBanner();
  if (s.update_chromeos == 1) piece += OsUpdateLines(ctx);
  if (s.diagnostics && AnyAutomatedTest(s)) piece += StatusLine("Beginning Diagnostics", ctx);
  // The logged "New Browser Tab" status is answered by HandlePost with the manual-test URL while
  // the manual tests are pending.
  if (ctx.ManualTestsConfigured() && slot.shell == "normal") {
    piece += StatusLine("New Browser Tab", ctx) + "sleep 5\n";
    log += Fill("IDX %d, SN %s, Mfg %s - New Browser Tab\n",
                {std::to_string(index), slot.record.serial_number, slot.record.manufacturer});
  }
  piece += BatteryDrainLines(slot, ctx);
  piece += RoutineLines(slot, ctx);
  if (s.test_memory) {
    // ShellWord quotes the amount for the shell, and memtester runs a single loop.
    piece += StatusLine("Testing (Memory)", ctx) +
             Fill("sudo memtester %s 1\n", {ShellWord(slot.record.memory_test_amount)}) +
             "sleep 1\n" + Served("echo \"Memtester Status : \" $? | curl -s %s -d@-\n", ctx) +
             "sleep 1\n";
  }
  if (s.update_chromeos == 2) piece += OsUpdateLines(ctx);
  if (s.autoreboot) {
    piece += PipedStatusLine("Rebooting", ctx) + "sleep 2\n";
  } else {
    piece += PipedStatusLine("Process Complete", ctx);
  }
  return piece;
}
