// The system sections of a report (condition, testing, processing, system information,
// other devices) and the foot box with the notes of the document's devices.
#include <cstdio>
#include <map>
#include <set>

#include "reports/component_types.h"
#include "reports/drive_log.h"
#include "reports/report_page_build.h"

namespace {

// Builds one line from a format with two %s into a 512-byte buffer; snprintf cuts longer output to
// 511 characters.
std::string Format(const char* format, const std::string& a, const std::string& b) {
  char line[512];
  std::snprintf(line, sizeof line, format, a.c_str(), b.c_str());
  return line;
}

PageItem Heading(const std::string& text) {
  PageItem item;
  item.kind = PageItem::kHeading;
  item.text = text;
  return item;
}

PageItem Mono(std::vector<std::string> lines) {
  PageItem item;
  item.kind = PageItem::kMono;
  item.lines = std::move(lines);
  return item;
}

// Splits note text into its lines, the first numbered.
void AddNoteLines(int number, const std::string& text, std::vector<std::string>& out) {
  // Carriage returns are stripped and empty lines skipped. The "%2d)   " prefix goes only on the
  // first kept line: note 3 "Forced\n1x Wrt" gives " 3)   Forced" and "1x Wrt". Text with no kept
  // line adds nothing.
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "%2d)   ", number);
      out.push_back(first ? prefix + line : line);
      first = false;
    }
    start = end + 1;
  }
}

}  // namespace

void AddSystemTesting(const report_system_struct& sys, std::vector<PageItem>& out) {
  const TestingStatus& t = sys.testing;
  out.push_back(Heading("System Condition - " + t.cosmetic_grade));
  std::vector<std::string> lines;
  // Condition entries go two to a line. An odd last entry is paired with a blank one, so 5 entries
  // give 3 lines.
  for (size_t i = 0; i < t.condition.size(); i += 2) {
    char line[600];
    const ConditionEntry& a = t.condition[i];
    ConditionEntry b = i + 1 < t.condition.size() ? t.condition[i + 1] : ConditionEntry{};
    // The widths 14, 15, 14 and 8 only pad; a longer name or value pushes the later columns right.
    std::snprintf(line, sizeof line, "%-14s%-15s%-14s%-8s", a.name.c_str(), a.value.c_str(), b.name.c_str(),
                  b.value.c_str());
    lines.push_back(line);
  }
  out.push_back(Mono(lines));
  out.push_back(Heading("Testing Information"));
  // The built-in tests appear in this fixed order, and only the present ones are listed.
  const std::pair<const char*, const TestingStatus::Result*> tests[] = {
      {"Keyboard", &t.keyboard}, {"Display", &t.display},       {"WiFi", &t.wifi},
      {"USB", &t.usb},           {"Burn In", &t.burn_in},       {"CPU", &t.cpu},
      {"Memory", &t.memory},     {"Battery Drain", &t.battery_drain}, {"Price Check", &t.price_check},
      {"Storage", &t.storage},   {"Microphone", &t.microphone}, {"Speaker", &t.speaker},
      {"Webcam", &t.webcam},     {"Sensor", &t.sensor},         {"Bluetooth", &t.bluetooth},
  };
  lines.clear();
  for (const auto& [name, result] : tests) {
    if (result->present) lines.push_back(Format("%-16s%s", name, result->result));
  }
  // External tests follow the built-in ones in their stored order, again only when present.
  for (const ExternalTest& e : t.external_tests) {
    if (e.present) lines.push_back(Format("%-16s%s", e.name, e.result));
  }
  out.push_back(Mono(lines));
}

void AddProcessingInfo(const report_system_struct& sys, std::vector<PageItem>& out) {
  out.push_back(Heading("Processing Information"));
  std::vector<std::string> lines = {
      Format("%-22s%-16s", "System Name:", sys.system_name), Format("%-22s%-16s", "Location 1:", sys.location1),
      Format("%-22s%-16s", "Location 2:", sys.location2), Format("%-22s%-16s", "Operator:", sys.operator_name)};
  // At most the first two user fields are shown, each caption given a colon.
  for (size_t i = 0; i < sys.user_fields.size() && i < 2; ++i) {
    lines.push_back(Format("%-22s%-16s", (sys.user_fields[i].name + ":").c_str(), sys.user_fields[i].value));
  }
  out.push_back(Mono(lines));
}

void AddSystemInformation(const report_system_struct& sys, std::vector<PageItem>& out) {
  out.push_back(Heading("System Information"));
  // Memory details win over the memory text, and the serial number over the serial taken from the
  // file name.
  out.push_back(Mono({
      Format("%-22s%-33s", "Manufacturer:", sys.manufacturer),
      Format("%-22s%-33s", "Product Name:", sys.product_name),
      Format("%-22s%-33s", "Description:", sys.description),
      Format("%-22s%-35s", "Memory:", sys.memory_details.empty() ? sys.memory : sys.memory_details),
      Format("%-22s%-33s", "Serial Number:", sys.serial_number.empty() ? sys.serial : sys.serial_number),
      Format("%-22s%-33s", "SKU:", sys.sku),
      Format("%-22s%-33s", "Version:", sys.version_text),
      Format("%-22s%-33s", "UUID:", sys.uuid),
      Format("%-22s%-35s", "Video:", sys.video),
      Format("%-22s%-35s", "Processor:", sys.processor),
  }));
}

void AddOtherDevices(const report_system_struct& sys, std::vector<PageItem>& out) {
  out.push_back(Heading("Devices"));
  // The std::map groups components by type and orders the lines by type number. Each item reads
  // "quantity@description", joined with commas.
  std::map<int, std::vector<std::string>> by_kind;
  for (const Component& c : sys.components) {
    by_kind[c.type].push_back(std::to_string(c.quantity) + "@" + c.description);
  }
  std::vector<std::string> lines;
  for (const auto& [type, items] : by_kind) {
    const ComponentType* kind = FindComponentType(type);
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + item;
    // A type that FindComponentType does not know is labelled "Other".
    lines.push_back(Format("%-22s%s", kind != nullptr ? kind->short_name : "Other", joined));
  }
  out.push_back(Mono(lines));
}

// Walks the devices in order, taking each note index once across all of them; -1 and out-of-range
// indexes are skipped.
PageItem FootBox(const ReportCollection& c, const std::vector<const report_device_struct*>& devices) {
  PageItem foot;
  foot.kind = PageItem::kFoot;
  std::set<int> seen;
  int number = 0;
  for (const report_device_struct* d : devices) {
    for (int n : d->notes) {
      if (n < 0 || n >= static_cast<int>(c.notes.size()) || !seen.insert(n).second) continue;
      const Note& note = c.notes[n];
      std::vector<std::string>& into =
          note.kind == kNotePlan ? foot.methods : note.kind == kNoteRule ? foot.rules : foot.notes;
      // Numbering runs across all three columns in the order met, so methods may hold 1 and 2
      // while rules hold 3.
      AddNoteLines(++number, note.text, into);
    }
  }
  return foot;
}
