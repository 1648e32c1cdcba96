// The diagnostic routines: whether the device has cros-health-tool, which routines it
// supports, and the result of each routine, the sensors and memtester.
#include "chromebook/parse_rules.h"
#include "chromebook/parse_text.h"
#include "chromebook/scripts.h"
#include "foundation/log.h"
#include "reports/log_scan.h"

namespace {

// Sets the status and echoes "Chassis Evaluation", the text AnswerChassisEvaluation waits for;
// bash then runs the server's reply.
std::string ChassisEvaluationPiece(Slot& slot, const RunContext& ctx) {
  slot.status = "Chassis Evaluation (Battery)";
  return FormatText("echo \"Chassis Evaluation\" | curl -s %s -d@- | bash\n", ctx.server_address.c_str()) +
         kContinuationMarker;
}

bool AnyRoutineTestConfigured(const ChromebookSettings& s) {
  return s.test_cpu || s.test_storage || s.test_sensors || s.test_bluetooth;
}

bool IsRoutineList(const std::string& text) {
  // A post starting with "TimeoutStatus" ends the stage and is never a list, whatever names it
  // contains.
  if (text.rfind("TimeoutStatus", 0) == 0) return false;
  for (const char* name : {"Available routine", "cpu_cache", "cpu_stress", "floating_point_accuracy",
                           "prime_search", "urandom", "sensitive_sensor", "bluetooth_scanning",
                           "nvme_self_test", "nvme_wear_level", "smartctl_check", "disk_read"}) {
    if (Has(text, name)) return true;
  }
  return false;
}

// A CPU routine named in the list counts and is flagged; one not named is "Unsupported".
void CpuRoutine(DeviceRecord& r, const std::string& text, const char* name, bool& flag, std::string& result) {
  // The counter only rises here; ParseRoutineList resets it to 0 first, so a repeated list is not
  // counted twice.
  if (Has(text, name)) {
    flag = true;
    ++r.supported_cpu_routines;
  } else {
    result = "Unsupported";
  }
}

// A supported routine keeps whatever result it already has; only an unsupported one is overwritten
// with "Unsupported".
void OtherRoutine(bool supported, bool& flag, std::string& result) {
  if (supported) {
    flag = true;
  } else {
    result = "Unsupported";
  }
}

void ParseRoutineList(DeviceRecord& r, const std::string& text) {
  r.routine_list_seen = true;
  r.supported_cpu_routines = 0;
  CpuRoutine(r, text, "cpu_cache", r.supports_cpu_cache, r.cpu_cache);
  CpuRoutine(r, text, "cpu_stress", r.supports_cpu_stress, r.cpu_stress);
  CpuRoutine(r, text, "floating_point_accuracy", r.supports_floating_point, r.floating_point);
  CpuRoutine(r, text, "prime_search", r.supports_prime_search, r.prime_search);
  CpuRoutine(r, text, "urandom", r.supports_urandom, r.urandom);
  // One routine covers all four motion sensors, so its absence marks all four "Unsupported".
  if (Has(text, "sensitive_sensor")) {
    r.supports_sensors = true;
  } else {
    r.accelerometer = r.gyroscope = r.magnetometer = r.gravity_sensor = "Unsupported";
  }
  OtherRoutine(Has(text, "bluetooth_scanning"), r.supports_bluetooth, r.bluetooth);
  // The NVMe routines count only on NVMe storage, and smartctl never counts on MMC storage, even
  // when the tool lists them.
  bool nvme = r.storage_kind == "NVMe";
  OtherRoutine(nvme && Has(text, "nvme_self_test"), r.supports_nvme_self_test, r.nvme_self_test);
  OtherRoutine(nvme && Has(text, "nvme_wear_level"), r.supports_nvme_wear_level, r.nvme_wear_level);
  OtherRoutine(r.storage_kind != "MMC" && Has(text, "smartctl_check"), r.supports_smart_check, r.smart_check);
  OtherRoutine(Has(text, "disk_read"), r.supports_disk_read, r.disk_read);
}

// "Fail" is tested before "Pass", so a status mentioning both gives FAIL. The tests are
// case-sensitive apart from the two spellings of "Unsupport"; anything else gives "N/A".
std::string Normalised(const std::string& status) {
  if (Has(status, "Fail")) return "FAIL";
  if (Has(status, "Pass")) return "PASS";
  if (Has(status, "Unsupport") || Has(status, "UNSUPPORT")) return "NO_SUPPORT";
  return "N/A";
}

// The slot status is matched against the bracketed stage tags in table order, and the first hit
// wins. The result points into `r`, or is nullptr when the status names no routine stage.
std::string* RoutineField(DeviceRecord& r, const std::string& status) {
  struct Stage {
    const char* text;
    std::string DeviceRecord::*field;
  };
  static const Stage kStages[] = {
      {"(Storage/Read)", &DeviceRecord::disk_read},      {"(Storage/SelfTest)", &DeviceRecord::nvme_self_test},
      {"(Storage/Wear)", &DeviceRecord::nvme_wear_level}, {"(Storage/SMART)", &DeviceRecord::smart_check},
      {"(CPU/Stress)", &DeviceRecord::cpu_stress},        {"(CPU/Cache)", &DeviceRecord::cpu_cache},
      {"(CPU/Prime)", &DeviceRecord::prime_search},       {"(CPU/Float)", &DeviceRecord::floating_point},
      {"(CPU/URandom)", &DeviceRecord::urandom},          {"(Bluetooth)", &DeviceRecord::bluetooth},
  };
  for (const Stage& s : kStages) {
    if (Has(status, s.text)) return &(r.*s.field);
  }
  return nullptr;
}

}  // namespace

// Formats the slot's minutes and seconds, then zeroes both counters so the next timed stage starts
// from 0.
std::string TakeElapsed(Slot& slot) {
  std::string elapsed = MinutesSeconds(slot.elapsed_minutes, slot.elapsed_seconds);
  slot.elapsed_minutes = slot.elapsed_seconds = 0;
  return elapsed;
}

void SetAllRoutineResults(DeviceRecord& r, const std::string& value) {
  // Covers all 14 routine and sensor results; timings and the memory and bad-block results are
  // left alone.
  for (std::string* field : {&r.disk_read, &r.nvme_self_test, &r.nvme_wear_level, &r.smart_check, &r.cpu_stress,
                             &r.cpu_cache, &r.prime_search, &r.floating_point, &r.urandom, &r.accelerometer,
                             &r.gyroscope, &r.magnetometer, &r.gravity_sensor, &r.bluetooth}) {
    *field = value;
  }
}

std::string AnswerDiagnosticSupport(Slot& slot, int, const std::string& text, const RunContext& ctx,
                                    std::string&) {
  // Checked first because "no cros-health-tool" also contains "cros-health-tool".
  if (Has(text, "no cros-health-tool")) {
    slot.record.diagnostic_tool = false;
    SetAllRoutineResults(slot.record, "Unsupported");
    return ChassisEvaluationPiece(slot, ctx);
  }
  if (!Has(text, "cros-health-tool")) return std::string();
  const char* s = ctx.server_address.c_str();
  std::string piece;
  piece += FormatText("echo \"ZPX_STATUS: Getting Supported Tests (Crosh Diagnostics)\" | curl -s %s -d@-\n", s);
  // The routine list gets 3 seconds. Its exit code is then posted as "TimeoutStatus N", and the
  // server's reply to that post is run by bash.
  piece += FormatText("timeout 3 cros-health-tool diag get_routines | curl -s %s -d@-\n", s);
  piece += FormatText("echo TimeoutStatus $? | curl -s %s -d@- | bash\n", s);
  return piece + kContinuationMarker;
}

std::string ParseSupportedRoutines(Slot& slot, int index, const std::string& text, const RunContext& ctx,
                                   std::string& log) {
  DeviceRecord& r = slot.record;
  // Posts not starting with "TimeoutStatus" are the list output. A list can arrive in several
  // posts, but each one rescans only its own text.
  if (text.rfind("TimeoutStatus", 0) != 0) {
    if (IsRoutineList(text)) ParseRoutineList(r, text);
    return std::string();
  }
  // A status post with no list seen before it marks every routine "Unsupported". The timeout is
  // logged only when a routine test is configured.
  if (!r.routine_list_seen) {
    SetAllRoutineResults(r, "Unsupported");
    if (AnyRoutineTestConfigured(ctx.settings)) {
      std::string line(60, '-');
      log += "\n" + line + "\n";
      log += FormatText("\nIDX: %d  SerialNumber: %s | %s\n", index, r.serial_number.c_str(), slot.status.c_str());
      log += "Cros Diagnostics Timeout!  Cannot execute CPU, Storage, Sensor or Bluetooth Tests\n";
      log += line + "\n";
    }
  }
  return ChassisEvaluationPiece(slot, ctx);
}

// The status post of the storage read starts its clock; its output gets the result rule.
std::string ParseStorageRead(Slot& slot, int index, const std::string& text, const RunContext& ctx,
                             std::string& log) {
  // A missing tick source gives 0 as the start tick.
  if (IsStatusPost(text)) {
    slot.stage_start_tick = ctx.tick ? ctx.tick() : 0;
    return std::string();
  }
  return ParseRoutineResult(slot, index, text, ctx, log);
}

std::string ParseRoutineResult(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  // The slot status decides which result this post fills. Posts without a "Status" label are
  // ignored.
  std::string* field = RoutineField(r, slot.status);
  if (field == nullptr || FindLabel(text, "Status") == std::string::npos) return std::string();
  *field = Normalised(ColonValue(text, "Status", 32, {}, "S"));
  // SMART is forced to "Unsupported" on MMC storage whatever the routine reported.
  if (field == &r.smart_check && r.storage_kind == "MMC") *field = "Unsupported";
  // The CPU duration is taken at the last CPU routine: URandom, or Float when URandom is not
  // supported.
  if (Has(slot.status, "(CPU/URandom)") || (Has(slot.status, "(CPU/Float)") && !r.supports_urandom)) {
    r.cpu_test_duration = TakeElapsed(slot);
  }
  return std::string();
}

std::string ParseBadBlocks(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  // The first digit after "Pass completed" starts the bad-block count, and no digit means 0. For
  // example, "Pass completed, 3 bad blocks found" gives 3 and FAIL.
  size_t at = text.find("Pass completed");
  if (at == std::string::npos) return std::string();
  size_t digit = text.find_first_of("0123456789", at);
  DeviceRecord& r = slot.record;
  r.bad_blocks = digit == std::string::npos ? 0 : ParseInt(text.substr(digit));
  r.bad_block_result = r.bad_blocks == 0 ? "PASS" : "FAIL";
  r.bad_block_duration = TakeElapsed(slot);
  return std::string();
}

std::string ParseSensors(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  // All four sensors are reset first, so without a "passed" word in this post every sensor stays
  // "Unsupported".
  r.accelerometer = r.gyroscope = r.magnetometer = r.gravity_sensor = "Unsupported";
  // The last "passed" splits the text. A sensor word after it gives PASS. A word found only before
  // it gives FAIL. A word absent from the text leaves "Unsupported", since npos is never below
  // `passed`.
  size_t passed = text.rfind("passed");
  if (passed == std::string::npos) return std::string();
  struct Sensor {
    const char* word;
    std::string* field;
  };
  for (const Sensor& s : {Sensor{"Accel", &r.accelerometer}, Sensor{"Gravity", &r.gravity_sensor},
                          Sensor{"Gyro", &r.gyroscope}, Sensor{"Magn", &r.magnetometer}}) {
    if (text.find(s.word, passed) != std::string::npos) {
      *s.field = "PASS";
    } else if (text.find(s.word) < passed) {
      *s.field = "FAIL";
    }
  }
  return std::string();
}

std::string ParseMemoryTest(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  // PASS needs the value after the colon to start with '0' and parse to 0. So "0" passes, while
  // "1", "" and a missing colon do not.
  size_t at = text.find("Memtester Status");
  if (at == std::string::npos) return std::string();
  size_t colon = text.find(':', at);
  if (colon == std::string::npos) return std::string();
  DeviceRecord& r = slot.record;
  std::string value = CleanValue(text.substr(colon + 1), 16);
  r.memory_test_result = !value.empty() && ParseInt(value) == 0 && value[0] == '0' ? "PASS" : "FAIL";
  r.memory_test_duration = TakeElapsed(slot);
  return std::string();
}
