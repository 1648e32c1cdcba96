// Posts of real tool output, as curl delivers them, parsed under their stages.
#include <gtest/gtest.h>

#include <algorithm>

#include "chromebook/post_parser.h"
#include "posted.h"

namespace {

// Fixture sharing one slot, one run context and one log across every post in a test, so later
// posts build on what earlier ones filled in; tests that need a fresh record reassign slot_ =
// Slot(), while ctx_ and log_ carry on.
class ParserPosts : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_.server_address = "10.1.1.100";
    ctx_.settings.battery_pcnt = 1;
    // At 100 the memory test amount equals MemAvailable and memory_test_share reads "100 pcnt", as
    // the memory tests below expect.
    ctx_.settings.memory_pcnt = 100;
    ctx_.settings.test_cpu = 1;
    // The clock reads now_ through this on each call, so a test that changes now_ before a post
    // changes the tick the parser records, as the storage-read test does with 5000.
    ctx_.tick = [this] { return now_; };
  }
  // The stage's status post is what moves the status; the parser then reads the outputs.
  std::string Post(const std::string& stage, const std::string& text) {
    // Setting status first stands in for the stage's own status post, so each output is parsed
    // under the stage the test names, whatever the previous post left in slot_.status.
    slot_.status = stage;
    // log_ keeps growing across posts and slot resets, so the log checks below can find lines
    // written by any earlier post in the same test.
    return ParsePost(slot_, 3, text, ctx_, log_);
  }
  std::string PostFixture(const std::string& stage, const std::string& fixture) {
    // Posted turns a fixture file into post text, so fixture-based and literal posts go through
    // the same ParsePost call.
    return Post(stage, Posted(fixture));
  }

  Slot slot_;
  RunContext ctx_;
  std::string log_;
  // Starting tick; it only matters to tests that read stage_start_tick.
  int64_t now_ = 1000;
};

TEST_F(ParserPosts, IdentityFromShellVpdSystemAndEnvironment) {
  // env.txt is posted under the Shell stage here and again under the OS stage further down, so the
  // stage, not the text, decides which fields a post fills.
  PostFixture("Collecting Data (Shell)", "env.txt");
  EXPECT_EQ(slot_.shell, "bash");
  // A later shell answer still changes the slot: posting "/bin/sh" is what leaves routine_prefix
  // in the "--action=run_routine --routine=" form.
  Post("Collecting Data (Shell)", "/bin/sh");
  EXPECT_EQ(slot_.routine_prefix, "--action=run_routine --routine=");
  // The VPD listing and the hwid are two separate posts under the same stage, and the identity
  // fields below come from the pair.
  PostFixture("Collecting Data (VPD)", "vpd_l.txt");
  PostFixture("Collecting Data (VPD)", "crossystem_hwid.txt");
  const DeviceRecord& r = slot_.record;
  EXPECT_EQ(r.serial_number, "5CD1234XYZ");
  EXPECT_EQ(r.service_tag, "7QX1N42");
  EXPECT_EQ(r.motherboard_serial, "CN0XYZ123456");
  EXPECT_EQ(r.manufacturer, "Dell");
  EXPECT_EQ(r.model, "Chromebook 11_3180");
  EXPECT_EQ(r.sku, "KEFKA C6A-F3E-Q6B-A3K-A7Z-K7A");
  // The System post overrides the VPD model: "Chromebook 11_3180" becomes the codename-table model
  // "Chromebook 11 Model 3180", and the log records the codename match.
  PostFixture("Collecting Data (System)", "dmidecode_type1.txt");
  EXPECT_EQ(r.product_name, "Kefka-ABC");
  EXPECT_EQ(r.model, "Chromebook 11 Model 3180");
  EXPECT_NE(log_.find("Codename Kefka ->  Manufacturer = Dell"), std::string::npos);
  PostFixture("Collecting Data (OS)", "env.txt");
  EXPECT_EQ(r.os_release_name, "Chrome OS");
  EXPECT_EQ(r.os_build_number, "15474");
  EXPECT_EQ(r.os_build_type, "Official Build");
  // chassis_type comes from the OS post, here "Chromebox".
  EXPECT_EQ(r.chassis_type, "Chromebox");
}

TEST_F(ParserPosts, TheEnvironmentPostedWithTabsKeepsEveryValue) {
  // The device puts tabs between the variables of its NUL-separated environment.
  std::string variables = FixtureBytes("proc_environ.bin");
  // Replacing NULs with tabs mirrors the `tr '\0' '\t'` that the data collection piece runs on
  // /proc/self/environ.
  std::replace(variables.begin(), variables.end(), '\0', '\t');
  // AsPosted wraps raw text the same way Posted wraps a fixture file.
  Post("Collecting Data (OS)", AsPosted(variables));
  EXPECT_EQ(slot_.record.os_release_name, "Chrome OS");
  EXPECT_EQ(slot_.record.os_build_number, "15474");
  EXPECT_EQ(slot_.record.os_build_type, "Official Build");
  EXPECT_EQ(slot_.record.os_device_type, "CHROMEBOOK");
  // In whatever order the shell keeps its variables, each value ends at its tab.
  Post("Collecting Data (OS)",
       AsPosted("DEVICETYPE=CHROMEBOX\tHOME=/home/chronos\tCHROMEOS_RELEASE_NAME=Chrome OS\tPWD=/\t"));
  // The upper-case DEVICETYPE value is stored as given, while chassis_type gets the mixed-case
  // "Chromebox".
  EXPECT_EQ(slot_.record.os_device_type, "CHROMEBOX");
  EXPECT_EQ(slot_.record.chassis_type, "Chromebox");
  // The release name is still found when it sits between unrelated variables.
  EXPECT_EQ(slot_.record.os_release_name, "Chrome OS");
}

TEST_F(ParserPosts, RetryOsWaitsForTheManualTests) {
  // env.txt under the retry stage gives back a piece instead of only filling fields.
  std::string piece = PostFixture("Data Collection (RETRY OS)", "env.txt");
  const std::string marker = kContinuationMarker;
  // Guards the substr below: if the piece were shorter than the marker, piece.size() -
  // marker.size() would wrap around and substr would throw.
  ASSERT_GT(piece.size(), marker.size());
  EXPECT_EQ(piece.substr(piece.size() - marker.size()), marker);
  EXPECT_NE(piece.find("Waiting on Manual Test Completion"), std::string::npos) << piece;
  EXPECT_NE(piece.find("ZPX_STATUS: Process Complete"), std::string::npos) << piece;
  // The retry answer leaves the slot waiting for web results.
  EXPECT_EQ(slot_.awaiting_web_results, 1);
}

TEST_F(ParserPosts, ProcessorBiosMemoryScreenAndTemperature) {
  const DeviceRecord& r = slot_.record;
  // Intel cpuinfo fills the whole processor block, including cache, cores and siblings.
  PostFixture("Collecting Data (CPU)", "cpuinfo_intel.txt");
  EXPECT_EQ(r.cpu_vendor, "Intel");
  EXPECT_EQ(r.cpu_model_name, "Intel(R) Core(TM) i5-8350U CPU @ 1.70GHz");
  EXPECT_EQ(r.cpu_family, "6");
  EXPECT_EQ(r.cpu_model, "142");
  EXPECT_EQ(r.cpu_speed, "1.70GHz");
  EXPECT_EQ(r.cpu_cache_size, "6144 KB");
  EXPECT_EQ(r.cpu_cores, "4");
  EXPECT_EQ(r.cpu_siblings, "8");
  // The ARM fixture overwrites the same fields, and its speed is given in BogoMIPS.
  PostFixture("Collecting Data (CPU)", "cpuinfo_arm.txt");
  EXPECT_EQ(r.cpu_vendor, "ARM");
  EXPECT_EQ(r.cpu_model_name, "ARMv8 processor");
  EXPECT_EQ(r.cpu_speed, "26.00 BogoMIPS");
  PostFixture("Collecting Data (BIOS)", "dmidecode_type0.txt");
  EXPECT_EQ(r.bios_vendor, "coreboot");
  EXPECT_EQ(r.bios_version, "Google_Kefka.7287.337.0");
  EXPECT_EQ(r.bios_release_date, "03/15/2019");
  // The four memory outputs are posted in the order the data collection piece sends them:
  // dmidecode type 17, meminfo, mosys SPD, then dmidecode type 3.
  PostFixture("Collecting Data (Memory)", "dmidecode_type17.txt");
  PostFixture("Collecting Data (Memory)", "meminfo.txt");
  PostFixture("Collecting Data (Memory)", "mosys_spd.txt");
  PostFixture("Collecting Data (Memory)", "dmidecode_type3.txt");
  // Two modules after all four posts, the same count as the mosys-only test below.
  ASSERT_EQ(r.memory_modules.size(), 2u);
  EXPECT_EQ(r.memory_modules[0].locator, "Channel-0-DIMM-0");
  EXPECT_EQ(r.memory_modules[0].manufacturer, "Hynix");  // "Unknown" takes the part's maker
  EXPECT_EQ(r.memory_modules[0].type, "LPDDR3");
  EXPECT_EQ(r.memory_modules[0].speed, "1600 MT/s");
  EXPECT_EQ(r.memory_modules[1].size_mb, 2048);
  // memory_total is turned into GB, while memory_test_amount keeps the kB figure with a "K" suffix
  // for memtester.
  EXPECT_EQ(r.memory_total, "3.69 GB");
  EXPECT_EQ(r.memory_test_amount, "2145220K");
  EXPECT_EQ(r.memory_test_share, "100 pcnt");
  // The keyboard post comes before the tablet post, and together they turn chassis_type into
  // "Chromebook Convertible".
  PostFixture("Collecting Data (Screen/Touchscreen)", "udev_keyboard.txt");
  PostFixture("Collecting Data (Screen/Touchscreen)", "udev_tablet.txt");
  EXPECT_EQ(r.chassis_type, "Chromebook Convertible");
  PostFixture("Collecting Data (Temperature)", "thermal.txt");
  // The literal is split so the "C" is not read as a further hex digit of the \xB0 escape; the
  // bytes are UTF-8 for the degree sign.
  EXPECT_EQ(r.cpu_temperature, "52.0 \xC2\xB0" "C");
}

TEST_F(ParserPosts, MosysModulesWhenDmidecodeHasNone) {
  // With a fresh slot and no dmidecode post, the modules come from the mosys SPD output alone.
  PostFixture("Collecting Data (Memory)", "mosys_spd.txt");
  ASSERT_EQ(slot_.record.memory_modules.size(), 2u);
  EXPECT_EQ(slot_.record.memory_modules[1].locator, "Channel-1-DIMM-1");
  EXPECT_EQ(slot_.record.memory_modules[1].manufacturer, "Micron");
  EXPECT_EQ(slot_.record.memory_modules[1].size_mb, 4096);
}

// The product must not be computed in 32 bits: 41943040 × 100 = 4194304000 exceeds 2147483647, yet
// the result must be 41943040K, and 41943040 × 50 / 100 gives 20971520K.
TEST_F(ParserPosts, MemtesterAmountIsComputedIn64Bits) {
  struct Case {
    const char* available;
    int pcnt;
    const char* amount;
  } cases[] = {{"41943040", 100, "41943040K"}, {"41943040", 50, "20971520K"}, {"2145220", 0, "2145220K"}};
  for (const Case& c : cases) {
    // Each case starts from an empty slot, while memory_pcnt is changed on the shared context.
    slot_ = Slot();
    ctx_.settings.memory_pcnt = c.pcnt;
    // The meminfo text has no newlines ("kBMemAvailable"), so the fields must be found without
    // relying on line breaks.
    Post("Collecting Data (Memory)", std::string("MemTotal:  3868644 kBMemAvailable:  ") + c.available + " kB");
    EXPECT_EQ(slot_.record.memory_test_amount, c.amount) << c.available << " " << c.pcnt;
  }
}

TEST_F(ParserPosts, BatteryHealthIsNotAvailableWithoutADesignCharge) {
  // The path post comes first and gives battery_location; the uevent post then fills the other
  // battery fields.
  PostFixture("Collecting Data (battery:uevent)", "battery_path.txt");
  PostFixture("Collecting Data (battery:uevent)", "battery_uevent.txt");
  const DeviceRecord& r = slot_.record;
  EXPECT_EQ(r.battery_location, "/sys/class/power_supply/BAT0/uevent");
  EXPECT_TRUE(r.battery_health_known);
  // 4800000 / 5000000 = 0.96, so 96.
  EXPECT_DOUBLE_EQ(r.battery_health, 96.0);
  EXPECT_EQ(r.battery_status, "Discharging");  // "Full" with differing time averages
  EXPECT_EQ(r.battery_present, "YES");
  EXPECT_EQ(r.battery_manufacturer, "Dell");
  EXPECT_EQ(r.battery_model, "0WKRJ29");
  EXPECT_TRUE(r.battery_uevent_complete);

  struct Case {
    const char* full;
    const char* design;
    bool known;
    double health;
  } cases[] = {{"4800000", "5000000", true, 96}, {"5200000", "5000000", true, 96},
               {"4800000", "0", false, 0},       {"4800000", nullptr, false, 0},
               {nullptr, "5000000", false, 0}};
  for (const Case& c : cases) {
    slot_ = Slot();
    // The design charge is posted before the full charge, so the result must not depend on which
    // one arrives last.
    if (c.design) {
      Post("Collecting Data (battery:individual)", "Individual charge_full_design");
      Post("Collecting Data (battery:individual)", c.design);
    }
    if (c.full) {
      Post("Collecting Data (battery:individual)", "Individual charge_full");
      Post("Collecting Data (battery:individual)", c.full);
    }
    EXPECT_EQ(slot_.record.battery_health_known, c.known) << (c.full ? c.full : "-") << "/" << (c.design ? c.design : "-");
    EXPECT_DOUBLE_EQ(slot_.record.battery_health, c.health);
  }
  // The status label works the same way under a stage outside data collection.
  slot_ = Slot();
  Post("Waiting for Power Disconnect", "Individual status");
  PostFixture("Waiting for Power Disconnect", "battery_status.txt");
  EXPECT_EQ(slot_.record.battery_status, "Discharging");
}

TEST_F(ParserPosts, DrainPassesFailsOrIsNotAvailable) {
  struct Case {
    const char* start;
    const char* end;
    const char* result;
  } cases[] = {{"80", "79.5", "PASS"}, {"80", "79", "FAIL"}, {"0", "79", "N/A"}, {"80", "", "N/A"}};
  for (const Case& c : cases) {
    slot_ = Slot();
    // One elapsed minute is what battery_drain_duration "01:00" is expected to show.
    slot_.elapsed_minutes = 1;
    // The start and end charges arrive as two posts under Testing (Battery) stages with different
    // times.
    Post("Testing (Battery) 00:58", c.start);
    Post("Testing (Battery) 01:00", c.end);
    EXPECT_EQ(slot_.record.battery_drain_result, c.result) << c.start << " -> " << c.end;
    EXPECT_EQ(slot_.record.battery_drain_duration, "01:00");
  }
  // An empty end charge is written to the log as "N/A".
  EXPECT_NE(log_.find("Battery Start Charge = 80, Battery End Charge = N/A"), std::string::npos);
}

TEST_F(ParserPosts, SataIdentifyAndSmart) {
  slot_.record.serial_number = "5CD1234XYZ";
  // smartctl -i output fills the SATA storage identity, including its device name "sda" and SSD
  // kind.
  PostFixture("Collecting Device Data (SATA:Identify)", "smartctl_i.txt");
  const DeviceRecord& r = slot_.record;
  EXPECT_EQ(r.storage_device, "sda");
  EXPECT_EQ(r.storage_kind, "SSD");
  EXPECT_EQ(r.storage_manufacturer, "SAMSUNG");
  EXPECT_EQ(r.storage_model, "SAMSUNG MZNLN128HAHQ-000H1");
  EXPECT_EQ(r.storage_serial, "S3T8NX0K856789");
  EXPECT_EQ(r.storage_firmware, "MAT22H0Q");
  EXPECT_EQ(r.storage_capacity, "128 GB");
  EXPECT_EQ(r.storage_logical_sector, "512");
  EXPECT_EQ(r.storage_physical_sector, "4096");
  // smartctl -A -f hex gives power-on hours as a number, and the reallocated count and temperature
  // as text; the raw table is kept in storage_smart_text.
  PostFixture("Collecting Data (SATA:SMART)", "smartctl_A_hex.txt");
  EXPECT_EQ(r.storage_power_on_hours, 1234);
  EXPECT_EQ(r.storage_reallocated, "3");
  EXPECT_EQ(r.storage_temperature, "36 \xC2\xB0" "C");
  EXPECT_NE(r.storage_smart_text.find("0x09 Power_On_Hours"), std::string::npos);
}

TEST_F(ParserPosts, NvmeIdentifySmartAndFdisk) {
  slot_.record.serial_number = "5CD1234XYZ";
  const DeviceRecord& r = slot_.record;
  PostFixture("Collecting Data (NVMe:Identify)", "nvme_id_ctrl.txt");
  EXPECT_EQ(r.storage_kind, "NVMe");
  EXPECT_EQ(r.storage_manufacturer, "Samsung");
  EXPECT_EQ(r.storage_model, "MZVLB256HBHQ-000L7");
  EXPECT_EQ(r.storage_serial, "SN_5CD1234XYZ");  // "S4DYNX0R123456" holds "1234"
  // Capacity comes from the fdisk post, not from id-ctrl.
  PostFixture("Collecting Data (fdisk)", "fdisk_nvme.txt");
  EXPECT_EQ(r.storage_capacity, "256 GB");
  // The SMART log arrives as JSON; the numeric fields are kept and the temperature is formatted as
  // "39.0 °C".
  PostFixture("Collecting Data (NVMe:SMART)", "nvme_smart_log.json");
  EXPECT_EQ(r.storage_available_spare, "100");
  EXPECT_EQ(r.storage_spare_threshold, "10");
  EXPECT_EQ(r.storage_percent_used, "2");
  EXPECT_EQ(r.storage_power_on_hours, 1234);
  EXPECT_EQ(r.storage_media_errors, 0);
  EXPECT_EQ(r.storage_temperature, "39.0 \xC2\xB0" "C");
  // The stored SMART text must contain no double quotes.
  EXPECT_EQ(r.storage_smart_text.find('"'), std::string::npos);

  slot_ = Slot();
  slot_.record.serial_number = "5CD1234XYZ";
  // With a one-word id-ctrl output, the maker falls back to "VID" plus the id's hex digits, as
  // NvmeVendorName does for unknown ids.
  PostFixture("Collecting Data (NVMe:Identify)", "nvme_id_ctrl_oneword.txt");
  EXPECT_EQ(slot_.record.storage_manufacturer, "VID1234");
  EXPECT_EQ(slot_.record.storage_model, "CHROMESSD256");
  EXPECT_EQ(slot_.record.storage_serial, "SN_5CD1234XYZ");
}

TEST_F(ParserPosts, MmcFilesAndCapacity) {
  slot_.record.serial_number = "5CD1234XYZ";
  // The status line naming mmcblk0 is what sets storage_device and the MMC kind before the mmc
  // file posts arrive.
  Post("Collecting Data (mmcblk0)", "ZPX_STATUS: Collecting Data (mmcblk0)");
  PostFixture("Collecting Data (mmc:MFG)", "mmc_manfid.txt");
  PostFixture("Collecting Data (mmc:SN)", "mmc_serial.txt");
  PostFixture("Collecting Data (mmc:Capacity)", "fdisk_all.txt");
  const DeviceRecord& r = slot_.record;
  EXPECT_EQ(r.storage_device, "mmcblk0");
  EXPECT_EQ(r.storage_kind, "MMC");
  EXPECT_EQ(r.storage_manufacturer, "Samsung");
  EXPECT_EQ(r.storage_serial, "1A2B3C4D");
  // Capacity and logical sector come from the full fdisk -l listing posted under mmc:Capacity.
  EXPECT_EQ(r.storage_capacity, "31 GB");
  EXPECT_EQ(r.storage_logical_sector, "512");
}

TEST_F(ParserPosts, RoutineCountsResetOnlyOnRoutineLists) {
  slot_.record.storage_kind = "NVMe";
  // The support-check answer is a status line, get_routines under timeout 3, then the exit status
  // piped back through bash, so the device posts "TimeoutStatus N" next.
  std::string piece = Post("Testing Support (Crosh Diagnostics)", "cros-health-tool");
  EXPECT_EQ(piece, std::string("echo \"ZPX_STATUS: Getting Supported Tests (Crosh Diagnostics)\" | curl -s 10.1.1.100 -d@-\n"
                               "timeout 3 cros-health-tool diag get_routines | curl -s 10.1.1.100 -d@-\n"
                               "echo TimeoutStatus $? | curl -s 10.1.1.100 -d@- | bash\n") +
                       kContinuationMarker);
  // The routine list fills the supported routines, and the TimeoutStatus post after it moves the
  // run on to Chassis Evaluation.
  PostFixture("Getting Supported Tests (Crosh Diagnostics)", "get_routines.txt");
  piece = Post("Getting Supported Tests (Crosh Diagnostics)", "TimeoutStatus 0");
  const DeviceRecord& r = slot_.record;
  EXPECT_EQ(r.supported_cpu_routines, 5);
  EXPECT_TRUE(r.supports_urandom && r.supports_nvme_self_test && r.supports_smart_check && r.supports_disk_read);
  // urandom stays empty while it is supported, but routines missing from the list are set to
  // "Unsupported".
  EXPECT_EQ(r.urandom, "");
  EXPECT_EQ(r.bluetooth, "Unsupported");
  EXPECT_EQ(r.accelerometer, "Unsupported");
  EXPECT_EQ(piece, std::string("echo \"Chassis Evaluation\" | curl -s 10.1.1.100 -d@- | bash\n") + kContinuationMarker);
  EXPECT_EQ(slot_.status, "Chassis Evaluation (Battery)");
  EXPECT_EQ(log_.find("Cros Diagnostics Timeout"), std::string::npos);

  slot_ = Slot();
  // 124 is the status timeout exits with when it kills the command, so the routines are marked
  // Unsupported and the timeout is logged.
  Post("Getting Supported Tests (Crosh Diagnostics)", "TimeoutStatus 124");
  EXPECT_EQ(slot_.record.cpu_stress, "Unsupported");
  EXPECT_EQ(slot_.record.disk_read, "Unsupported");
  EXPECT_NE(log_.find("Cros Diagnostics Timeout!  Cannot execute CPU, Storage, Sensor or Bluetooth Tests"),
            std::string::npos);
}

TEST_F(ParserPosts, NoDiagnosticToolAndChassisPieces) {
  // Without the tool, the run skips routine discovery, marks the routines Unsupported and goes
  // straight to Chassis Evaluation.
  std::string piece = Post("Testing Support (Crosh Diagnostics)", "no cros-health-tool");
  EXPECT_FALSE(slot_.record.diagnostic_tool);
  EXPECT_EQ(slot_.record.smart_check, "Unsupported");
  EXPECT_EQ(piece, std::string("echo \"Chassis Evaluation\" | curl -s 10.1.1.100 -d@- | bash\n") + kContinuationMarker);
  slot_.record.chassis_type = "Chromebox";
  // A Chromebox gets no battery stage: it gets the power-settings change that stops powerd, then
  // the data-collection-complete status.
  piece = Post("Chassis Evaluation (Battery)", "Chassis Evaluation");
  EXPECT_EQ(piece, std::string("echo \"ZPX_STATUS: Changing Power Settings\" | curl -s 10.1.1.100 -d@-\n"
                               "sudo initctl stop powerd \n"
                               "echo \"ZPX_STATUS: Data Collection Complete!\" | curl -s 10.1.1.100 -d@- | bash\n") +
                       kContinuationMarker);
  slot_.record.chassis_type = "Chromebook";
  // A Chromebook's chassis piece starts the battery uevent collection by walking
  // /sys/class/power_supply.
  piece = Post("Chassis Evaluation (Battery)", "Chassis Evaluation");
  EXPECT_EQ(piece.find("echo \"ZPX_STATUS: Collecting Data (battery:uevent)\" | curl -s 10.1.1.100 -d@-\n"), 0u);
  EXPECT_NE(piece.find("for directory in /sys/class/power_supply/*; do \n"), std::string::npos);
}

TEST_F(ParserPosts, RoutineResultsIncludingStorageReadAndURandom) {
  slot_.record.storage_kind = "MMC";
  // now_ is set before the stage's status post, so stage_start_tick records 5000.
  now_ = 5000;
  Post("Testing (Storage/Read)", "ZPX_STATUS: Testing (Storage/Read)");
  EXPECT_EQ(slot_.stage_start_tick, 5000);
  PostFixture("Testing (Storage/Read)", "routine_passed.txt");
  EXPECT_EQ(slot_.record.disk_read, "PASS");
  // A passed SMART routine still gives "Unsupported" when storage_kind is MMC.
  PostFixture("Testing (Storage/SMART)", "routine_passed.txt");
  EXPECT_EQ(slot_.record.smart_check, "Unsupported");
  PostFixture("Testing (CPU/Stress)", "routine_failed.txt");
  EXPECT_EQ(slot_.record.cpu_stress, "FAIL");
  slot_.record.supports_urandom = true;
  slot_.elapsed_minutes = 2;
  slot_.elapsed_seconds = 4;
  PostFixture("Testing (CPU/Float)", "routine_passed.txt");
  // The Float result alone leaves cpu_test_duration empty; it is filled from elapsed 2 min 4 s as
  // "02:04" only when the URandom result arrives, and supports_urandom is set to true before that
  // post.
  EXPECT_EQ(slot_.record.cpu_test_duration, "");
  PostFixture("Testing (CPU/URandom)", "routine_passed.txt");
  EXPECT_EQ(slot_.record.urandom, "PASS");
  EXPECT_EQ(slot_.record.cpu_test_duration, "02:04");
  // Routine output with Status: Unsupported is recorded as "NO_SUPPORT", which differs from the
  // "Unsupported" set when a routine is not listed.
  Post("Testing (Bluetooth)", "Progress: 100Status: UnsupportedStatus message: not here");
  EXPECT_EQ(slot_.record.bluetooth, "NO_SUPPORT");
  PostFixture("Testing (Sensors)", "sensors.txt");
  EXPECT_EQ(slot_.record.accelerometer, "PASS");
  EXPECT_EQ(slot_.record.magnetometer, "PASS");
  EXPECT_EQ(slot_.record.gyroscope, "FAIL");
  EXPECT_EQ(slot_.record.gravity_sensor, "Unsupported");
}

TEST_F(ParserPosts, MemtesterStatus) {
  struct Case {
    const char* fixture;
    const char* result;
  } cases[] = {{"memtester_0.txt", "PASS"}, {"memtester_1.txt", "FAIL"}};
  for (const Case& c : cases) {
    slot_ = Slot();
    // Each fixture gets a fresh slot; the memtester output decides PASS or FAIL.
    PostFixture("Testing (Memory) 03:10", c.fixture);
    EXPECT_EQ(slot_.record.memory_test_result, c.result) << c.fixture;
  }
}

TEST_F(ParserPosts, OsUpdateClosesOnItsOutput) {
  slot_.elapsed_minutes = 5;
  // The duration is taken from the elapsed minutes, 5, as "05:00".
  Post("Updating OS 05:00", "Update succeeded");
  EXPECT_EQ(slot_.record.os_update_result, "Update Successful");
  EXPECT_EQ(slot_.record.os_update_duration, "05:00");
  slot_.elapsed_minutes = 1;
  // The second post reuses the slot, and empty output replaces the earlier result with "No Update
  // Needed".
  Post("Updating OS 01:00", "");
  EXPECT_EQ(slot_.record.os_update_result, "No Update Needed");
}

}  // namespace
