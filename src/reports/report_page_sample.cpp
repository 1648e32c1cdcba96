// The preview's sample system, devices and notes: the same sections as a real report, with
// fixed values.
#include "reports/drive_log.h"
#include "reports/report_page_build.h"

// Gives the collection one sample system and `devices` devices, all pointing back at it, then
// three notes attached to the first device.
void FillSampleCollection(ReportCollection& c, int devices) {
  auto sys = std::make_unique<report_system_struct>();
  sys->serial = "5CG7281JQ2";
  sys->serial_number = "5CG7281JQ2";
  sys->result_text = "PASSED";
  sys->system_name = "Bench 1";
  sys->location1 = "Dock 4";
  sys->location2 = "Rack B";
  sys->operator_name = "Operator";
  sys->user_fields = {{"Lot", "LOT-1182", 16}, {"Customer", "Acme Leasing", 16}};
  sys->manufacturer = "Hewlett-Packard";
  sys->product_name = "EliteBook 840 G3";
  sys->description = "Notebook";
  sys->memory = "8 GB";
  sys->sku = "T9X23UT#ABA";
  sys->version_text = "A3009DD10303";
  sys->uuid = "4C4C4544-0044-3510-8058-B4C04F4B3732";
  sys->video = "Intel HD Graphics 520";
  sys->processor = "Intel Core i5-6300U @ 2.40GHz";
  sys->testing.cosmetic_grade = "C8";
  sys->testing.condition = {{"Case", "Good"}, {"Screen", "Light Wear"}, {"Keyboard", "Good"}, {"Hinges", "Good"}};
  sys->testing.keyboard = {true, "Passed", ""};
  sys->testing.display = {true, "Passed", ""};
  sys->testing.wifi = {true, "Passed", ""};
  sys->testing.battery_drain = {true, "Passed", ""};
  for (const char* description : {"Intel Ethernet I219-LM", "Intel Dual Band Wireless-AC 8260"}) {
    Component part;
    // The component types come from the running count, so the two parts get types 25 and 26.
    part.type = static_cast<uint8_t>(sys->components.size() + 25);
    part.quantity = 1;
    part.description = description;
    sys->components.push_back(part);
  }
  for (int i = 0; i < devices; ++i) {
    auto dev = std::make_unique<report_device_struct>();
    dev->serial = "S" + std::to_string(1000 + i);
    // Every third device (i = 2, 5, …) is 500 GB. Every fourth (i = 3, 7, …) is FAILED with code
    // 2; the rest pass with code 1.
    dev->capacity = i % 3 == 2 ? "500 GB" : "256 GB";
    dev->result_text = i % 4 == 3 ? "FAILED" : "PASSED";
    dev->result_code = i % 4 == 3 ? 2 : 1;
    dev->stored_hash = "9f2c41d7 5ab03e68 c17d22f4 0b8e6a93 e4d15c70";
    // The raw pointer stays valid after the unique_ptr moves into `c.systems`, because the system
    // object itself does not move.
    dev->system = sys.get();
    sys->devices.push_back(dev.get());
    c.devices.push_back(std::move(dev));
  }
  c.systems.push_back(std::move(sys));
  // With zero devices, `first` is null and the notes are still added with it.
  report_device_struct* first = c.devices.empty() ? nullptr : c.devices[0].get();
  AddNote(&c, first, "Log verified", kNoteWarning);
  // The plan note holds several lines separated by newlines; AddNoteLines splits them later and
  // numbers only the first.
  AddNote(&c, first, "Forced\n1x Wrt - NIST Clear\nWrite Repeat Random", kNotePlan);
  AddNote(&c, first, "Erase all user-addressable areas", kNoteRule);
}
