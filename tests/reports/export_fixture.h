// A small processed system for the export tests: one drive, a processor, memory, a battery,
// an optical drive, a video adapter and a few tests.
#pragma once

#include "reports/report_records.h"

// Holds one system record and its single drive. sys.devices stores the address of the member
// `drive`, so a copy or move of the fixture would still point at the first fixture's drive.
struct ExportFixture {
  report_system_struct sys;
  report_device_struct drive;

  ExportFixture() {
    // The chained assignment gives `serial` and `serial_number` the same text.
    sys.serial = sys.serial_number = "PC77";
    sys.product = "Mervox";
    sys.version = "9.1.4";
    sys.date = "11/30/2024";
    sys.time = "23:50:00";
    sys.system_name = "Bench 3";
    sys.location1 = "Building A";
    sys.location2 = "Row 7";
    sys.operator_name = "jdoe";
    // MakeHostile later overwrites this entry's value through index 0, so it must stay the first
    // user field.
    sys.user_fields = {{"<PROMPT:Lot Number>", "L-1", 0x1a}};
    sys.asset_id = "AS-1";
    sys.chassis_type = "Notebook";
    sys.fallback_chassis_type = "Laptop";
    sys.manufacturer = "Dell Inc.";
    sys.product_name = "Latitude 5490";
    sys.sku = "0817";
    sys.version_text = "A01";
    sys.memory = "16 GB";
    sys.processor = "Intel Core i5-8350U";
    sys.display_size = "14.1";
    sys.bluetooth = true;
    Component cpu;
    cpu.type = 1;
    cpu.quantity = 1;
    cpu.manufacturer = "Intel";
    cpu.model = "Core i5-8350U";
    cpu.speed = "1700";
    cpu.cores = "4";
    Component mem;
    mem.type = 2;
    mem.quantity = 2;
    mem.manufacturer = "Samsung";
    mem.model = "M471A1K43CB1";
    mem.size = "8 GB";
    mem.speed = "2400";
    Component battery;
    // This component sets only its type; the battery's details are in sys.batteries below.
    battery.type = 29;
    Component dvd;
    dvd.type = 6;
    dvd.manufacturer = "HL";
    dvd.model = "GU90N";
    dvd.description = "DVD+-RW";
    Component video;
    video.type = 9;
    video.description = "Intel UHD Graphics 620";
    sys.components = {cpu, mem, battery, dvd, video};
    Battery b;
    b.manufacturer = "SMP";
    b.model = "7FHHV";
    b.capacity = 42000;
    b.max_charge = 39000;
    b.health = 92;
    b.grade = "A";
    sys.batteries = {b};
    sys.testing.functional_grade = "PASS";
    sys.testing.cosmetic_grade = "B";
    // The second entry has an empty value, so the filters also see an empty field.
    sys.testing.condition = {{"Lid Cover", "Scratched"}, {"Keys", ""}};
    sys.testing.keyboard = {true, "PASS", "all keys"};
    sys.testing.cpu = {true, "PASS", "4 cores"};
    sys.testing.memory = {true, "PASS", ""};
    sys.testing.memory_tested = "16 GB";
    sys.testing.storage = {true, "PASS", ""};
    // Each burn-in row has six fields; the last one is empty in both rows.
    sys.testing.burn_in_rows = {{"CPU", "100", "PASS", "12", "0", ""}, {"Memory", "100", "PASS", "3", "0", ""}};

    drive.serial = "S3Z9NB0K";
    drive.manufacturer = "Samsung";
    drive.model = "MZ7LN256";
    drive.firmware = "EMT02B6Q";
    drive.capacity = "256 GB";
    drive.device_type = "SSD";
    // max_lba + 1 blocks of 512 bytes is 500118192 × 512 = 256,060,514,304 bytes, in line with the
    // "256 GB" capacity text.
    drive.max_lba = 500118191;
    drive.block_size = "512";
    drive.form_factor = "2.5 SATA SSD";
    drive.health_score = "100";
    drive.glist_end = "0";
    drive.power_on_hours = 1234;
    drive.end_date = "11/30/2024";
    drive.end_time = "23:40:00";
    drive.duration_hours = 1.5;
    drive.method = "NIST 800-88 Purge";
    drive.rule = "UserData";
    drive.erasure_plan = "E] Purge the drive.";
    drive.result_text = "PASSED";
    drive.result_code = 1;
    drive.certified = true;
    drive.stored_hash = "ABCDEF0123";
    drive.user_fields = {{"Job", "J-77", 16}};
    sys.devices = {&drive};
  }

  // Values a client or an operator might type, for the filters of every style.
  void MakeHostile() {
    // Every value below mixes markup characters (<, >, &, both quote kinds) with commas and line
    // breaks (CR LF or LF). Each export style has to escape or quote these.
    sys.product_name = "Model <script>\"x\" & 'y', \"z\"\r\nnext";
    sys.location1 = "A,B \"C\"\nD";
    sys.user_fields[0].value = "1 < 2 & 3 > 2";
    sys.testing.condition = {{"Lid (top)/<side>=\"x\"", "Dent, <deep> & wide"}};
    drive.model = "M<1>&\"2\",3";
    drive.location1 = "Rack \"7\", <slot>";
    drive.user_fields[0].value = "a&b<c>";
    sys.components[4].description = "Video & <Audio>, \"HD\"";
  }
};
