// The diagnostics piece: which lines each setting and device gives, with the routine and
// duration prefixes of the two shells and the CPU time shared by the supported routines.
#include <gtest/gtest.h>

#include <string>

#include "chromebook/piece_text.h"
#include "chromebook/script_test_support.h"
#include "chromebook/scripts.h"

namespace {

// cpu_routines sets the first that many of the five CPU support flags, in the order listed.
struct Device {
  std::string shell;
  int cpu_routines;  // how many of stress, cache, prime, float, urandom are supported, in order
  std::string chassis = "Chromebook";
};

Slot DeviceSlot(const Device& device) {
  Slot slot = NewRunSlot();
  slot.shell = device.shell;
  // Only the bash shell runs routines without the --action=run_routine --routine= prefix.
  slot.routine_prefix = device.shell == "bash" ? "" : "--action=run_routine --routine=";
  DeviceRecord& r = slot.record;
  r.chassis_type = device.chassis;
  bool* flags[] = {&r.supports_cpu_stress, &r.supports_cpu_cache, &r.supports_prime_search,
                   &r.supports_floating_point, &r.supports_urandom};
  for (int i = 0; i < device.cpu_routines; ++i) *flags[i] = true;
  r.supported_cpu_routines = device.cpu_routines;
  // Every other routine is supported and the battery's uevent is marked complete, so the charge is
  // read from that file; the memory amount appears verbatim in the memtester line.
  r.supports_disk_read = r.supports_nvme_self_test = r.supports_nvme_wear_level =
      r.supports_smart_check = r.supports_sensors = r.supports_bluetooth = true;
  r.battery_location = "/sys/class/power_supply/BAT0/uevent";
  r.battery_uevent_complete = true;
  r.battery_full_charge = "5000";
  r.memory_test_amount = "1048576K";
  return slot;
}

// Every test is switched on with no reboot at the end; 60 seconds of CPU time and 45 of battery
// drain give the expected template's 12-second routines and its sleep 45.
RunContext AllTests() {
  RunContext ctx = TestContext();
  ChromebookSettings& s = ctx.settings;
  s.diagnostics = s.test_battery = s.test_cpu = s.test_storage = s.test_sensors =
      s.test_bluetooth = s.test_memory = 1;
  s.autoreboot = 0;
  s.cpu_test_time = 60;
  s.battery_time = 45;
  return ctx;
}

// Builds the piece for slot index 3 and drops the log it writes.
std::string Piece(Slot& slot, const RunContext& ctx) {
  std::string log;
  return DiagnosticsPiece(slot, 3, ctx, log);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ChromebookDiagnosticsPiece, NormalShellWithEverythingIsTheTemplate) {
  RunContext ctx = AllTests();
  Slot slot = DeviceSlot({"normal", 5});
  std::string r = "--action=run_routine --routine=";
  std::string charge = "cat /sys/class/power_supply/BAT0/uevent | curl -s %s -d@- \n";
  // Five supported routines share the 60 seconds as 12 each, and the battery's uevent is sent
  // before and after the 45-second drain.
  std::string expected = StartBanner() + AtServer(
      "echo \"ZPX_STATUS: Beginning Diagnostics\" | curl -s %s -d@-\n"
      "echo \"ZPX_STATUS: Unplug Power\" | curl -s %s -d@- | bash\n"
      "echo \"ZPX_STATUS: Testing (Battery)\" | curl -s %s -d@- \n" + charge + "sleep 45\n" + charge +
      "echo \"ZPX_STATUS: Testing (Storage/Read)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "disk_read --length_seconds=120 --disk_read_routine_type=\"random\" --file_size_mb=10 | curl -s %s -d@-\n"
      "echo \"ZPX_STATUS: Testing (Storage/SelfTest)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "nvme_self_test | curl %s -d@- \n"
      "echo \"ZPX_STATUS: Testing (Storage/Wear)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "nvme_wear_level --wear_level_threshold=20 | curl -s %s -d@- \n"
      "echo \"ZPX_STATUS: Testing (Storage/SMART)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "smartctl_check | curl %s -d@- \n"
      "echo \"ZPX_STATUS: Testing (CPU/Stress)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "cpu_stress  --cpu_stress_length_seconds=12 | curl -s %s -d@-\n"
      "echo \"ZPX_STATUS: Testing (CPU/Cache)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "cpu_cache   --cpu_stress_length_seconds=12 | curl -s %s -d@-\n"
      "echo \"ZPX_STATUS: Testing (CPU/Prime)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "prime_search --cpu_stress_length_seconds=12 | curl -s %s -d@-\n"
      "echo \"ZPX_STATUS: Testing (CPU/Float)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "floating_point_accuracy --cpu_stress_length_seconds=12 | curl -s %s -d@-\n"
      "echo \"ZPX_STATUS: Testing (CPU/URandom)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "urandom --urandom_length_seconds=12 | curl -s %s -d@-\n"
      "sleep 2\n"
      "echo \"ZPX_STATUS: Testing (Sensors)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "sensitive_sensor | curl -s %s -d@-\n"
      "sleep 2\n"
      "echo \"ZPX_STATUS: Testing (Bluetooth)\" | curl -s %s -d@-\n"
      "cros-health-tool diag " + r + "bluetooth_scanning | curl -s %s -d@-\n"
      "sleep 2\n"
      "echo \"ZPX_STATUS: Testing (Memory)\" | curl -s %s -d@-\n"
      "sudo memtester 1048576K 1\n"
      "sleep 1\n"
      "echo \"Memtester Status : \" $? | curl -s %s -d@-\n"
      "sleep 1\n"
      "echo \"ZPX_STATUS: Process Complete\" | curl -s %s -d@- | bash\n");
  std::string piece = Piece(slot, ctx);
  EXPECT_EQ(piece, expected);
  // A zero exit from the syntax check means the piece parses as a bash script.
  EXPECT_EQ(BashSyntaxCheck(piece), 0);
}

// The bash shell uses the bare routine name and the generic --length_seconds flag; the normal
// shell adds the routine prefix and each routine's own duration flag.
TEST(ChromebookDiagnosticsPiece, RoutineAndDurationPrefixesFollowTheShell) {
  struct Case {
    std::string shell;
    std::string stress_line, urandom_line;
  };
  const Case cases[] = {
      {"bash", "cros-health-tool diag cpu_stress  --length_seconds=12 | curl -s %s -d@-\n",
       "cros-health-tool diag urandom --length_seconds=12 | curl -s %s -d@-\n"},
      {"normal",
       "cros-health-tool diag --action=run_routine --routine=cpu_stress  --cpu_stress_length_seconds=12 | curl -s %s -d@-\n",
       "cros-health-tool diag --action=run_routine --routine=urandom --urandom_length_seconds=12 | curl -s %s -d@-\n"},
  };
  for (const Case& c : cases) {
    Slot slot = DeviceSlot({c.shell, 5});
    std::string piece = Piece(slot, AllTests());
    EXPECT_TRUE(Has(piece, AtServer(c.stress_line))) << c.shell;
    EXPECT_TRUE(Has(piece, AtServer(c.urandom_line))) << c.shell;
  }
}

TEST(ChromebookDiagnosticsPiece, CpuTimeIsSharedByTheSupportedRoutines) {
  struct Case {
    int cpu_test_time, routines;
    std::string expected;  // "" when no CPU line is sent
  };
  // The time per routine is the CPU time divided by the number of supported routines, truncated:
  // 60/3 gives 20, 60/1 gives 60, 60/5 gives 12 and 100/3 gives 33; with no routine no CPU status
  // is sent at all.
  const Case cases[] = {{60, 3, "--length_seconds=20 "}, {60, 1, "--length_seconds=60 "},
                        {60, 5, "--length_seconds=12 "}, {100, 3, "--length_seconds=33 "},
                        {60, 0, ""}};
  for (const Case& c : cases) {
    RunContext ctx = AllTests();
    ctx.settings.cpu_test_time = c.cpu_test_time;
    Slot slot = DeviceSlot({"bash", c.routines});
    std::string piece = Piece(slot, ctx);
    if (c.expected.empty()) {
      EXPECT_FALSE(Has(piece, "CPU/")) << c.routines;
      continue;
    }
    size_t count = 0;
    // Searching again from one past each hit counts every occurrence of the duration, which must
    // appear once per supported routine.
    for (size_t at = piece.find(c.expected); at != std::string::npos; at = piece.find(c.expected, at + 1)) ++count;
    EXPECT_EQ(count, static_cast<size_t>(c.routines)) << c.cpu_test_time << "/" << c.routines;
  }
}

TEST(ChromebookDiagnosticsPiece, BatteryDrainOnlyForAPlausibleBatteryOfAPortable) {
  struct Case {
    std::string chassis;
    std::string health_result;
    std::string location;
    bool drain;
  };
  // Only a Chromebook or Chromebook Convertible chassis, with no battery health result and a known
  // uevent path, gets the unplug prompt and the drain; a Chromebox, a Chromebase, a "FAIL" health
  // result or an empty path get neither.
  const Case cases[] = {
      {"Chromebook", "", "/sys/class/power_supply/BAT0/uevent", true},
      {"Chromebook Convertible", "", "/sys/class/power_supply/BAT0/uevent", true},
      {"Chromebox", "", "/sys/class/power_supply/BAT0/uevent", false},
      {"Chromebase", "", "/sys/class/power_supply/BAT0/uevent", false},
      {"Chromebook", "FAIL", "/sys/class/power_supply/BAT0/uevent", false},
      {"Chromebook", "", "", false},
  };
  for (const Case& c : cases) {
    Device device{"normal", 0, c.chassis};
    Slot slot = DeviceSlot(device);
    slot.record.battery_health_result = c.health_result;
    slot.record.battery_location = c.location;
    std::string piece = Piece(slot, AllTests());
    // The prompt and the Battery testing status come and go together, so both are checked against
    // the same expectation.
    EXPECT_EQ(Has(piece, "Unplug Power"), c.drain) << c.chassis << c.health_result << c.location;
    EXPECT_EQ(Has(piece, "Testing (Battery)"), c.drain) << c.chassis << c.health_result;
  }
}

TEST(ChromebookDiagnosticsPiece, BatteryReadFromTheFolderWhenTheUeventWasIncomplete) {
  Slot slot = DeviceSlot({"normal", 0});
  slot.record.battery_uevent_complete = false;
  std::string piece = Piece(slot, AllTests());
  // With an incomplete uevent the charge is read from charge_now in the uevent's folder, once
  // before and once after the 45-second sleep.
  std::string read = AtServer("echo \"Individual charge_now\" | curl -s %s -d@-\n"
                              "cat /sys/class/power_supply/BAT0/charge_now | curl -s %s -d@- \n");
  EXPECT_TRUE(Has(piece, read + "sleep 45\n" + read)) << piece;
}

TEST(ChromebookDiagnosticsPiece, UpdateBeforeOrAfterTesting) {
  const std::string update = AtServer("echo \"ZPX_STATUS: Updating OS\" | curl -s %s -d@-\n"
                                      "update_engine_client -update | curl -s %s -d@-\n");
  const std::string begin = AtServer("echo \"ZPX_STATUS: Beginning Diagnostics\"");
  const std::string end = AtServer("echo \"ZPX_STATUS: Process Complete\" | curl -s %s -d@- | bash\n");
  // Mode 0 sends no OS update, mode 1 sends it once right after the start banner, and mode 2 sends
  // it after the diagnostics began, directly before the final Process Complete status.
  for (int mode : {0, 1, 2}) {
    RunContext ctx = AllTests();
    ctx.settings.update_chromeos = mode;
    Slot slot = DeviceSlot({"bash", 2});
    std::string piece = Piece(slot, ctx);
    size_t at = piece.find(update);
    if (mode == 0) {
      EXPECT_EQ(at, std::string::npos);
    } else if (mode == 1) {
      EXPECT_EQ(at, StartBanner().size());
      EXPECT_EQ(piece.find(update, at + 1), std::string::npos);
    } else {
      // The update plus the end status reach exactly to the piece's end, so the update is the last
      // step before Process Complete.
      EXPECT_EQ(at + update.size() + end.size(), piece.size());
      EXPECT_GT(at, piece.find(begin));
    }
  }
}

TEST(ChromebookDiagnosticsPiece, AutorebootEndsWithTheRebootStatus) {
  RunContext ctx = AllTests();
  ctx.settings.autoreboot = 1;
  Slot slot = DeviceSlot({"bash", 1});
  std::string tail = AtServer("echo \"ZPX_STATUS: Rebooting\" | curl -s %s -d@- | bash\nsleep 2\n");
  std::string piece = Piece(slot, ctx);
  // With autoreboot the piece ends with the Rebooting status and a two-second sleep.
  EXPECT_EQ(piece.substr(piece.size() - tail.size()), tail);
}

// Without the diagnostic tool no cros-health-tool line is sent and the piece writes "Unsupported"
// into each routine's result on the slot it was given; the memory test still runs.
TEST(ChromebookDiagnosticsPiece, WithoutTheToolEveryResultIsUnsupported) {
  Slot slot = DeviceSlot({"normal", 5});
  slot.record.diagnostic_tool = false;
  std::string piece = Piece(slot, AllTests());
  EXPECT_FALSE(Has(piece, "cros-health-tool"));
  const DeviceRecord& r = slot.record;
  for (const std::string* result :
       {&r.disk_read, &r.nvme_self_test, &r.nvme_wear_level, &r.smart_check, &r.cpu_stress,
        &r.cpu_cache, &r.prime_search, &r.floating_point, &r.urandom, &r.accelerometer,
        &r.gyroscope, &r.magnetometer, &r.gravity_sensor, &r.bluetooth}) {
    EXPECT_EQ(*result, "Unsupported");
  }
  EXPECT_TRUE(Has(piece, "Testing (Memory)"));
}

// The New Browser Tab status and its log line, carrying the index passed in, the serial and the
// manufacturer, appear only for the normal shell when component testing is on.
TEST(ChromebookDiagnosticsPiece, NewBrowserTabOnlyForTheNormalShellWithManualTests) {
  for (const std::string shell : {"normal", "bash"}) {
    RunContext ctx = AllTests();
    ctx.settings.test_component = 1;
    Slot slot = DeviceSlot({shell, 0});
    slot.record.serial_number = "NXABC123";
    slot.record.manufacturer = "Acer";
    std::string log;
    std::string piece = DiagnosticsPiece(slot, 7, ctx, log);
    bool normal = shell == "normal";
    EXPECT_EQ(Has(piece, AtServer("echo \"ZPX_STATUS: New Browser Tab\" | curl -s %s -d@-\nsleep 5\n")), normal);
    EXPECT_EQ(log, normal ? "IDX 7, SN NXABC123, Mfg Acer - New Browser Tab\n" : "");
  }
}

// A posted battery path with shell metacharacters is single-quoted as one word, each embedded
// quote written as '\''; with the uevent marked incomplete the finish piece reads manufacturer
// from the same folder, and both pieces together must still parse.
TEST(ChromebookDiagnosticsPiece, PostedBatteryPathStaysOneShellWord) {
  Slot slot = DeviceSlot({"normal", 0});
  slot.record.battery_location = "/sys/x;touch pwned $(id) 'q'/uevent";
  std::string piece = Piece(slot, AllTests());
  EXPECT_TRUE(Has(piece, "cat '/sys/x;touch pwned $(id) '\\''q'\\''/uevent' | curl")) << piece;
  slot.record.battery_uevent_complete = false;
  std::string finish = BatteryFinishPiece(slot, AllTests());
  EXPECT_TRUE(Has(finish, "cat '/sys/x;touch pwned $(id) '\\''q'\\''/manufacturer' | curl")) << finish;
  EXPECT_EQ(BashSyntaxCheck(piece + finish), 0);
}

}  // namespace
