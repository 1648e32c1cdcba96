// The test blocks of the system-information document, each present test as its own block.
#include "foundation/log.h"
#include "reports/export_parts.h"

namespace {

// Components style is recognised by its style code alone.
bool Components(const ExportWriter& w) { return w.style() == kExportComponents; }

// A block is a section, or a "components" group in components style.
void BlockStart(ExportWriter& w, const std::string& name) {
  if (Components(w)) {
    w.GroupStart(name);
  } else {
    w.SectionStart(name);
  }
}

void BlockEnd(ExportWriter& w, const std::string& name) {
  if (Components(w)) {
    w.GroupEnd(name);
  } else {
    w.SectionEnd(name);
  }
}

// Every block helper writes nothing unless its result is marked present. The three helpers differ
// only in which fields follow and in their order, and each test keeps its own order.
void ResultOnly(ExportWriter& w, const char* name, const TestingStatus::Result& r) {
  if (!r.present) return;
  BlockStart(w, name);
  w.Field("Result", r.result);
  BlockEnd(w, name);
}

void DetailsThenResult(ExportWriter& w, const char* name, const TestingStatus::Result& r) {
  if (!r.present) return;
  BlockStart(w, name);
  w.Field("Details", r.details);
  w.Field("Result", r.result);
  BlockEnd(w, name);
}

void ResultThenDetails(ExportWriter& w, const char* name, const TestingStatus::Result& r) {
  if (!r.present) return;
  BlockStart(w, name);
  w.Field("Result", r.result);
  w.Field("Details", r.details);
  BlockEnd(w, name);
}

void BurnIn(ExportWriter& w, const TestingStatus& t) {
  // The burn-in block appears when either the CPU or the memory test is present. It always holds
  // exactly two groups, Test_00 and Test_01. A missing row is written as a default BurnInRow, and
  // rows past the second are ignored.
  if (!t.cpu.present && !t.memory.present) return;
  BlockStart(w, "BurnInTest");
  for (int i = 0; i < 2; ++i) {
    BurnInRow row;
    if (static_cast<size_t>(i) < t.burn_in_rows.size()) row = t.burn_in_rows[static_cast<size_t>(i)];
    // "%02d" pads the index to two digits, giving "Test_00" for 0.
    std::string group = FormatText("Test_%02d", i);
    w.GroupStart(group);
    w.Field("Test Name", row.name, 64);
    w.Field("Duty Cycle", row.duty_cycle, 64);
    w.Field("Result", row.result, 64);
    w.Field("Operations", row.operations, 64);
    w.Field("Errors", row.errors, 64);
    w.Field("Last Error", row.last_error, 64);
    w.GroupEnd(group);
  }
  BlockEnd(w, "BurnInTest");
}

void Display(ExportWriter& w, const TestingStatus& t) {
  if (!t.display.present) return;
  BlockStart(w, "DisplayTest");
  w.Field("DisplayColor", t.display_color);
  w.Field("TouchScreen", t.touch_screen);
  BlockEnd(w, "DisplayTest");
}

void Usb(ExportWriter& w, const TestingStatus& t) {
  if (!t.usb.present) return;
  BlockStart(w, "USBTest");
  w.Field("Result", t.usb.result);
  w.Field("Details", t.usb.details);
  w.Field("Failed Ports", t.usb_failed_ports);
  w.Field("Num Failed", FormatText("%d", t.usb_failed));
  w.Field("Num Tested", FormatText("%d", t.usb_tested));
  BlockEnd(w, "USBTest");
}

void Memory(ExportWriter& w, const TestingStatus& t) {
  if (!t.memory.present) return;
  BlockStart(w, "MemoryTest");
  w.Field("Tested", t.memory_tested);
  w.Field("Result", t.memory.result);
  BlockEnd(w, "MemoryTest");
}

void Wifi(ExportWriter& w, const TestingStatus& t) {
  if (!t.wifi.present) return;
  BlockStart(w, "WifiTest");
  // The count is the stored interface count, not the size of wifi_interfaces. The Wifi_%d groups
  // that follow are numbered from 0.
  w.Field("Interface_count", FormatText("%d", t.wifi_interface_count));
  w.Field("Result", t.wifi.result);
  for (size_t i = 0; i < t.wifi_interfaces.size(); ++i) {
    std::string group = FormatText("Wifi_%d", static_cast<int>(i));
    w.GroupStart(group);
    w.Field("Interface", t.wifi_interfaces[i].name);
    w.Field("Status", t.wifi_interfaces[i].status);
    w.GroupEnd(group);
  }
  BlockEnd(w, "WifiTest");
}

void External(ExportWriter& w, const TestingStatus& t) {
  for (size_t i = 0; i < t.external_tests.size(); ++i) {
    const ExternalTest& e = t.external_tests[i];
    if (!e.present) continue;
    // The number is the entry's position plus one, counted before absent entries are skipped, so
    // gaps can appear. With the second entry absent, the blocks are External_Test1 and
    // External_Test3.
    std::string name = FormatText("External_Test%d", static_cast<int>(i) + 1);
    BlockStart(w, name);
    w.Field("Name", e.name);
    w.Field("Result", e.result);
    w.Field("Details", e.details);
    BlockEnd(w, name);
  }
}

void Imaging(ExportWriter& w, const report_system_struct& s) {
  // The condition matches the inventory's image fields: no image file means no block.
  if (s.image_file.empty()) return;
  BlockStart(w, "Imaging");
  w.Field("Image", s.image_file);
  w.Field("Image Script", s.image_script);
  w.Field("OS", s.image);
  BlockEnd(w, "Imaging");
}

}  // namespace

void WriteTestBlocks(ExportWriter& w, const report_system_struct& s) {
  // The blocks always come in this fixed order. Each helper decides for itself whether it writes
  // anything.
  const TestingStatus& t = s.testing;
  BurnIn(w, t);
  ResultThenDetails(w, "KeyboardTest", t.keyboard);
  Display(w, t);
  Usb(w, t);
  ResultThenDetails(w, "CPUTest", t.cpu);
  Memory(w, t);
  Wifi(w, t);
  DetailsThenResult(w, "BatteryDrainTest", t.battery_drain);
  DetailsThenResult(w, "PriceCheck", t.price_check);
  ResultOnly(w, "StorageTest", t.storage);
  ResultOnly(w, "MicrophoneTest", t.microphone);
  ResultOnly(w, "SpeakerTest", t.speaker);
  ResultOnly(w, "WebcamTest", t.webcam);
  ResultOnly(w, "SensorTest", t.sensor);
  ResultOnly(w, "BluetoothTest", t.bluetooth);
  External(w, t);
  Imaging(w, s);
}
