// The system record, storage record and device log of a finished run, built from its slot.
#include <algorithm>
#include <array>
#include <optional>

#include "chromebook/device_tables.h"
#include "chromebook/run_result.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "foundation/version.h"
#include "profiles/chromebook_grades.h"
#include "reports/log_scan.h"

namespace {

// The erasure method and plan text written to both the storage record and the device log.
constexpr const char* kMethod = "NIST 800-88 rev 1 Clear (Chromebook)";
constexpr const char* kPlan = "E] Perform two PowerWash erasures.";

// Only exact upper-case matches count; "Pass" and "" are neither.
bool Failed(const std::string& result) { return result == "FAIL"; }
bool Passed(const std::string& result) { return result == "PASS"; }

// One verdict over several routine results: any FAIL fails, any PASS passes, else the first given.
std::string Combined(std::initializer_list<const std::string*> results) {
  std::string first;
  bool pass = false;
  // {"PASS","N/A","FAIL"} gives FAIL at the third entry; {"N/A","PASS"} gives PASS; {"","N/A"}
  // gives "N/A", since first keeps the first non-empty value.
  for (const std::string* r : results) {
    if (Failed(*r)) return "FAIL";
    if (Passed(*r)) pass = true;
    if (first.empty()) first = *r;
  }
  return pass ? "PASS" : first;
}

// A result counts as present exactly when its text is non-empty; details pass through unchanged.
TestingStatus::Result Result(const std::string& result, const std::string& details = std::string()) {
  TestingStatus::Result r;
  r.result = result;
  r.details = details;
  r.present = !result.empty();
  return r;
}

// Without a storage serial, one is made from the system serial: "ABC" gives "SN_ABC_1", cut to 64
// characters.
std::string StorageSerial(const DeviceRecord& r) {
  return r.storage_serial.empty() ? ("SN_" + r.serial_number + "_1").substr(0, 64) : r.storage_serial;
}

// A reported total wins. Otherwise module sizes in MB are summed and shown as whole GB by integer
// division, so three 2048 MB modules give "6 GB" and one 512 MB module gives "0 GB". No modules,
// or only zero sizes, give "".
std::string MemoryTotal(const DeviceRecord& r) {
  if (!r.memory_total.empty()) return r.memory_total;
  int mb = 0;
  for (const MemoryModule& m : r.memory_modules) mb += m.size_mb;
  return mb > 0 ? FormatText("%d GB", mb / 1024) : std::string();
}

// A battery reported as "NO" with no health reading is "Missing Battery", and any other unknown
// health is "N/A". A known health passes at or above the profile threshold, so 79 against 80
// fails.
std::string BatteryVerdict(const DeviceRecord& r, const ChromebookProfile& profile) {
  if (r.battery_present == "NO" && !r.battery_health_known) return "Missing Battery";
  if (!r.battery_health_known) return "N/A";
  return r.battery_health >= profile.battery_pass_threshold ? "PASS" : "FAIL";
}

// Fills identity, site, chassis and user fields, logging each group before it is filled.
void Identity(const Slot& slot, const RunContext& ctx, report_system_struct& s, std::string& log) {
  const DeviceRecord& r = slot.record;
  // Site name and locations come from a fresh read of the server settings, not from ctx.
  ServerSettings local = GetServerSettings();
  log += "update system 1\n";
  // s.serial is cut to 31 characters, while serial_number below keeps the whole text.
  s.serial = r.serial_number.substr(0, 31);
  s.product = "ZPX Benchlink Server";
  s.version = FormatText("%d.%d.%d%s", kVersionMajor, kVersionMinor, kVersionBuild, kVersionSuffix);
  s.date = slot.start_date;
  s.time = slot.start_time;
  log += "update system 2\n";
  s.system_name = local.system_name;
  s.location1 = local.system_location1;
  s.location2 = local.system_location2;
  log += "update system 3\n";
  s.asset_id = r.asset_id;
  s.chassis_type = r.chassis_type.empty() ? "Chromebook" : r.chassis_type;
  // The fallback chassis type is Desktop for a Chromebox or Chromebase and Laptop for every other
  // chassis.
  s.fallback_chassis_type = slot.IsChromeboxOrBase() ? "Desktop" : "Laptop";
  s.manufacturer = r.manufacturer;
  s.product_name = r.model;
  s.description = r.product_name;
  s.sku = r.sku;
  s.version_text = r.os_build_number;
  s.serial_number = r.serial_number;
  log += "update system 4\n";
  s.keyboard = r.keyboard_present ? "Yes" : "No";
  s.touchscreen = r.touchscreen_present != 0;
  s.bluetooth = r.supports_bluetooth;
  log += "update system 5\n";
  log += "update userfields\n";
  // User fields follow the profile's definitions in order, capped at kMaxDeviceUserFields. A
  // definition without a posted value gets an empty value, and posted values beyond the
  // definitions are dropped.
  for (size_t i = 0; i < ctx.profile.user_fields.size() && i < kMaxDeviceUserFields; ++i) {
    UserField f;
    f.name = ctx.profile.user_fields[i].name.substr(0, 103);
    f.value = i < r.user_field_values.size() ? r.user_field_values[i].substr(0, 159) : std::string();
    s.user_fields.push_back(f);
  }
  // The count is taken from the vector so that the two agree.
  s.user_field_count = static_cast<int>(s.user_fields.size());
}

void Processor(const DeviceRecord& r, report_system_struct& s, std::string& log) {
  log += "update cpu devices\n";
  CpuDescription cpu = NormaliseCpu(r.cpu_vendor, r.cpu_model_name, r.cpu_speed, log);
  // Core i and ARM processors leave out the model ("family @ speed"); others read "family model @
  // speed". Either form is cut to 63 characters.
  bool short_form = cpu.family.rfind("Core i", 0) == 0 || r.cpu_vendor == "ARM";
  s.processor = short_form ? FormatText("%s @ %s", cpu.family.c_str(), cpu.speed.c_str())
                           : FormatText("%s %s @ %s", cpu.family.c_str(), cpu.model.c_str(), cpu.speed.c_str());
  s.processor = s.processor.substr(0, 63);
  Component c;
  // Type 1 marks the processor component; memory modules use 2 and the battery 29.
  c.type = 1;
  c.quantity = 1;
  c.manufacturer = r.cpu_vendor;
  c.model = cpu.model;
  c.speed = cpu.speed;
  c.cores = r.cpu_cores;
  c.type_text = cpu.family;
  c.form_factor = cpu.generation;
  c.description = s.processor;
  s.components.push_back(c);
  ++s.processor_count;
}

void Memory(const DeviceRecord& r, report_system_struct& s, std::string& log) {
  log += "update memory chip devices\n";
  s.memory = MemoryTotal(r).substr(0, 47);
  // Details take type and speed from the first module only, with a unit count when there are more:
  // "8 GB DDR4 3200 (2 units)".
  if (!r.memory_modules.empty()) {
    const MemoryModule& first = r.memory_modules.front();
    s.memory_details = FormatText("%s %s %s", s.memory.c_str(), first.type.c_str(), first.speed.c_str());
    if (r.memory_modules.size() > 1) s.memory_details += FormatText(" (%d units)", static_cast<int>(r.memory_modules.size()));
    s.memory_details = s.memory_details.substr(0, 63);
  }
  for (const MemoryModule& m : r.memory_modules) {
    // Modules stop being added once the component list reaches kMaxComponents, counting the
    // processor already added, and memory_count counts only the modules added.
    if (static_cast<int>(s.components.size()) >= kMaxComponents) break;
    Component c;
    c.type = 2;
    c.quantity = 1;
    c.manufacturer = m.manufacturer;
    c.model = m.part_number;
    c.speed = m.speed;
    c.size = m.size;
    c.type_text = m.type;
    c.form_factor = m.locator;
    c.description = FormatText("%s (%s) %s %s", m.size.c_str(), m.speed.c_str(), m.manufacturer.c_str(),
                               m.part_number.c_str()).substr(0, 127);
    s.components.push_back(c);
    ++s.memory_count;
  }
}

void BatteryAndDrain(const DeviceRecord& r, const RunContext& ctx, report_system_struct& s, std::string& log) {
  log += "update battery info\n";
  // With no battery maker, model or presence text, the device gets no battery entry and no drain
  // test result, even if a drain result was recorded.
  if (r.battery_manufacturer.empty() && r.battery_model.empty() && r.battery_present.empty()) return;
  Battery b;
  b.manufacturer = r.battery_manufacturer;
  b.model = r.battery_model;
  b.serial = r.battery_serial;
  b.chemistry = r.battery_technology.substr(0, 11);
  // Health is rounded to the nearest whole number for positive values, so 87.5 becomes 88.
  b.health = static_cast<int>(r.battery_health + 0.5);
  b.grade = BatteryVerdict(r, ctx.profile);
  b.max_charge = ParseInt(r.battery_full_charge);
  b.capacity = ParseInt(r.battery_design_charge);
  b.discharge_result = r.battery_drain_result;
  // The drain percent repeats "N/A" or "" as given; otherwise it is the drain value with two
  // decimals.
  b.discharge_percent = r.battery_drain_result == "N/A" || r.battery_drain_result.empty()
                            ? r.battery_drain_result
                            : FormatText("%2.2lf", r.battery_drain);
  b.discharge_time = r.battery_drain_duration;
  s.batteries.push_back(b);
  Component c;
  c.type = 29;
  c.quantity = 1;
  c.manufacturer = b.manufacturer;
  c.model = b.model;
  c.serial = b.serial;
  s.components.push_back(c);
  // An empty drain result leaves the drain test absent, and "N/A" keeps "N/A" as details.
  // Otherwise the details give the drain, the configured limit and the duration: "Drain of 3.25%
  // (max 5%) after 00:10:00".
  if (!r.battery_drain_result.empty()) {
    std::string details = r.battery_drain_result == "N/A"
                              ? std::string("N/A")
                              : FormatText("Drain of %2.2lf%% (max %d%%) after %s", r.battery_drain,
                                           ctx.settings.battery_pcnt, r.battery_drain_duration.c_str());
    s.testing.battery_drain = Result(r.battery_drain_result, details);
  }
}

void Tests(const DeviceRecord& r, report_system_struct& s, std::string& log) {
  TestingStatus& t = s.testing;
  log += "update storage test\n";
  // The storage verdict combines the read test with the NVMe self-test, wear and SMART results, so
  // one FAIL among them fails storage.
  t.storage = Result(Combined({&r.disk_read, &r.nvme_self_test, &r.nvme_wear_level, &r.smart_check}));
  log += "update memory test\n";
  t.memory = Result(r.memory_test_result);
  t.memory_tested = r.memory_test_amount;
  log += "update keyboard test\n";
  t.keyboard = Result(r.kb, r.kb_data);
  // display_color and touch_screen keep the raw texts next to the display result.
  t.display_color = r.display;
  t.touch_screen = r.touch;
  t.display = Result(r.display);
  t.microphone = Result(r.mic);
  t.speaker = Result(r.speaker);
  t.webcam = Result(r.webcam);
  t.sensor = Result(Combined({&r.accelerometer, &r.gyroscope, &r.magnetometer, &r.gravity_sensor}));
  t.bluetooth = Result(r.bluetooth);
  log += "update cpu test\n";
  // t.cpu is set only for a combined PASS or FAIL; any other combined result leaves it untouched.
  std::string cpu = Combined({&r.cpu_stress, &r.cpu_cache, &r.prime_search, &r.floating_point, &r.urandom});
  if (Passed(cpu)) t.cpu = Result("PASS", FormatText("%s cores", r.cpu_cores.c_str()));
  if (Failed(cpu)) t.cpu = Result("FAIL");
}

// The tests of the testing status that grade a run; the battery drain is paired with the
// battery's status text, so that a drain failure of a missing battery does not count.
std::vector<FunctionalTest> FunctionalTests(const report_system_struct& s) {
  // Ten tests plus the drain, in this fixed order. Only the drain carries a second field: the
  // first battery's grade, or "" when there is no battery.
  const TestingStatus& t = s.testing;
  std::vector<FunctionalTest> tests;
  for (const TestingStatus::Result* test : {&t.storage, &t.memory, &t.keyboard, &t.display, &t.microphone,
                                            &t.speaker, &t.webcam, &t.sensor, &t.bluetooth, &t.cpu}) {
    tests.push_back({test->result, std::string()});
  }
  tests.push_back({t.battery_drain.result, s.batteries.empty() ? std::string() : s.batteries.front().grade});
  return tests;
}

void Grades(const Slot& slot, const RunContext& ctx, report_system_struct& s, std::string& log) {
  const DeviceRecord& r = slot.record;
  TestingStatus& t = s.testing;
  log += "cosmetic\n";
  // Tracks the highest answer number, counting only the answers kept within kMaxConditionEntries.
  std::optional<int> highest;
  for (const ConditionAnswer& a : r.condition_answers) {
    if (static_cast<int>(t.condition.size()) >= kMaxConditionEntries) break;
    t.condition.push_back({a.name, a.text});
    highest = std::max(highest.value_or(a.number), a.number);
  }
  // A grade on the slot other than "Need" wins. Otherwise the highest answer number is named
  // through the profile's grade names, and failing that the record's own cosmetic grade is used.
  // Answers numbered 1 and 3 with slot grade "Need" give the name of grade 3.
  if (!slot.condition_grade.empty() && slot.condition_grade != "Need") {
    t.cosmetic_grade = slot.condition_grade;
  } else if (highest) {
    t.cosmetic_grade = ConditionGradeName(*highest, ctx.profile.condition_grade_names);
  } else {
    t.cosmetic_grade = r.cosmetic_grade;
  }
  t.cosmetic_grade = t.cosmetic_grade.substr(0, 31);
  log += FormatText("cosmetic grade based on %d entries:  %s  \n", static_cast<int>(t.condition.size()),
                    t.cosmetic_grade.c_str());
  log += "SetFunctionalGrade\n";
  // SetFunctionalGrade returns a cosmetic grade too, and it replaces the truncated one without
  // being cut again.
  FunctionalGrades grades = SetFunctionalGrade(FunctionalTests(s), ctx.profile.functional_grade, t.cosmetic_grade, log);
  t.functional_grade = grades.functional.substr(0, 31);
  t.cosmetic_grade = grades.cosmetic;
}

void Storage(const Slot& slot, const RunEnd& end, ChromebookRunRecords& records) {
  const DeviceRecord& r = slot.record;
  report_device_struct& d = *records.storage;
  d.serial = StorageSerial(r);
  d.manufacturer = r.storage_manufacturer;
  d.model = r.storage_model;
  d.firmware = r.storage_firmware.substr(0, 23);
  d.capacity = r.storage_capacity;
  d.block_size = r.storage_logical_sector.substr(0, 7);
  d.device_type = r.storage_kind;
  d.method = kMethod;
  d.erasure_plan = kPlan;
  d.power_on_hours = r.storage_power_on_hours;
  d.start_date = slot.start_date;
  d.start_time = slot.start_time;
  d.end_date = end.date;
  d.end_time = end.time;
  // The storage result follows only the slot's failed flag: 1 with PASSED, 2 with FAILED.
  d.result_text = slot.failed ? "FAILED" : "PASSED";
  d.result_code = slot.failed ? 2 : 1;
  // Only the bare file name is stored, without the log folder.
  d.system_info_file = "sysinfo_" + SafeFileName(r.serial_number) + ".xml";
  // The system record points into records.storage, so it stays valid only while that unique_ptr
  // keeps its object; devices lists exactly this one device.
  records.sys.devices = {records.storage.get()};
  records.sys.result_text = d.result_text;
}

// Maps the storage kind to interface, location and media for the log; an unknown kind passes
// through as the interface, with media Disk.
std::array<std::string, 3> DeviceType(const DeviceRecord& r) {
  if (r.storage_kind == "MMC") return {"eMMC", "Internal", "Flash"};
  if (r.storage_kind == "NVMe") return {"NVMe", "Internal", "SSD"};
  if (r.storage_kind == "SSD") return {"SATA", "Internal", "SSD"};
  return {r.storage_kind, "Internal", "Disk"};
}

}  // namespace

std::string DeviceLogPath(const std::string& storage_serial, const RunContext& ctx) {
  // Only the serial is made safe; log_folder is used as given.
  return ctx.log_folder + "/" + SafeFileName(storage_serial) + ".log";
}

// Tests and the battery step fill the testing status that Grades reads through FunctionalTests, so
// Grades must follow them. component_count must come after every component is added.
void BuildChromebookRecords(const Slot& slot, const RunContext& ctx, const RunEnd& end,
                            ChromebookRunRecords& records, std::string& log) {
  report_system_struct& s = records.sys;
  Identity(slot, ctx, s, log);
  Processor(slot.record, s, log);
  Memory(slot.record, s, log);
  BatteryAndDrain(slot.record, ctx, s, log);
  Tests(slot.record, s, log);
  Grades(slot, ctx, s, log);
  s.component_count = static_cast<int>(s.components.size());
  Storage(slot, end, records);
}

DeviceLogContent BuildChromebookDeviceLog(const Slot& slot, const ChromebookRunRecords& records,
                                          const RunContext& ctx, const RunEnd& end) {
  const DeviceRecord& r = slot.record;
  const report_system_struct& s = records.sys;
  DeviceLogContent c;
  c.start_date = slot.start_date;
  c.start_time = slot.start_time;
  c.manufacturer = r.storage_manufacturer;
  c.model = r.storage_model;
  // The log's serial is the storage record's, so a made-up SN_..._1 serial appears here too. The
  // system fields come from records.sys, so BuildChromebookRecords must have filled the records
  // first.
  c.serial = records.storage->serial;
  c.firmware = r.storage_firmware;
  c.capacity = r.storage_capacity;
  std::array<std::string, 3> type = DeviceType(r);
  for (int i = 0; i < 3; ++i) c.device_type[i] = type[i];
  c.method = kMethod;
  c.erasure_plan = kPlan;
  c.glist_start = c.glist_end = "N/A";
  c.power_on_hours = FormatText("%d", r.storage_power_on_hours);
  c.user_field_template = ctx.profile.user_fields_template;
  for (const UserField& f : s.user_fields) c.user_fields.emplace_back(f.name, f.value);
  c.system_name = s.system_name;
  c.location1 = s.location1;
  c.location2 = s.location2;
  c.system_info_file = records.storage->system_info_file;
  c.asset_id = r.asset_id;
  c.system_serial = r.serial_number;
  c.service_tag = r.service_tag;
  c.chassis_type = s.chassis_type;
  c.system_manufacturer = s.manufacturer;
  c.system_model = s.product_name;
  c.system_sku = s.sku;
  c.system_version = s.version_text;
  c.system_memory = s.memory;
  c.bios_date = r.bios_release_date;
  c.bios_version = r.bios_version;
  c.system_status = slot.failed ? "Failed" : "Passed";
  // The method title is the method text behind 18 spaces of padding.
  c.method_title = FormatText("%*s%s", 18, "", kMethod);
  c.method_description = "Two PowerWash cycles return the device to its factory state.\n";
  c.storage_diagnostics = true;
  c.read_test = r.disk_read;
  c.self_test = r.nvme_self_test;
  c.wear_level_test = r.nvme_wear_level;
  c.smart_test = r.smart_check;
  c.smart_data = r.storage_smart_text;
  c.result_method = kMethod;
  c.result_word = slot.failed ? "Failed!" : "Passed!";
  c.end_date = end.date;
  c.end_time = end.time;
  c.duration = end.duration;
  return c;
}

XmlSection ChromebookRunSection(const Slot& slot, const RunEnd& end) {
  XmlSection section;
  section.name = "Chromebook_Run";
  // Failure_Reason is written as a decimal number (0 enrollment, 1 battery, by Slot's field
  // comment), and the failure fields are written even for a passed run.
  section.fields = {{"Run_Result", slot.failed ? "Failed!" : "Passed!"},
                    {"Failure_Reason", FormatText("%d", slot.failure_reason)},
                    {"Failure_Text", slot.failure_text},
                    {"Run_Duration", end.duration}};
  return section;
}
