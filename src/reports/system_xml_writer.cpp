/*
 * Builds the system-information XML document as one string by appending to an XmlOut buffer.
 * FormatSystemXml writes the declaration, opens SYSINFO and SYSTEM INVENTORY, then calls the
 * helpers in a fixed order: report info, processing, system information, condition, devices and
 * storage. It then closes the inventory and adds the test blocks, the caller's sections and a
 * HASHES section. Element names pass through XmlTagName and Field values through XmlTextValue, so
 * field names with blanks such as "System SKU" come out as valid tags. Indentation is fixed per
 * XmlOut method: sections at column 0, groups at 4 spaces, fields at 8 plus an optional extra
 * indent.
 */
#include "reports/system_xml_writer.h"

#include "foundation/log.h"
#include "reports/component_types.h"

namespace {

// Characters kept as they are in an element name; any other byte, including bytes of 0x80 and
// above, becomes "_" in XmlTagName.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// Codes with no registered type fall back to "Uncategorized", so every component still gets a
// name.
std::string ElementName(int code) {
  const ComponentType* type = FindComponentType(code);
  return type == nullptr ? std::string("Uncategorized") : type->element_name;
}

// Markup characters, every control character below 0x20 (tab, LF and CR included) and DEL are
// replaced; bytes of 0x80 and above pass through, because the unsigned cast keeps them out of the
// < 0x20 test.
bool IsTextBad(char c) {
  return c == '<' || c == '>' || c == '&' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// Nesting is not tracked: callers must pair Section with EndSection and Group with EndGroup using
// the same name, or the document is left unbalanced.
class XmlOut {
 public:
  std::string text;

  void Section(const std::string& name) { text += "\n\n<" + XmlTagName(name) + ">\n"; }
  void EndSection(const std::string& name) { text += "</" + XmlTagName(name) + ">\n"; }
  void Group(const std::string& name) { text += "    <" + XmlTagName(name) + ">\n"; }
  void EndGroup(const std::string& name) { text += "    </" + XmlTagName(name) + ">\n"; }
  // `indent` goes before the usual 8 spaces, so Devices and Drives, which pass 8 spaces, put
  // fields nested in an element at 16 spaces.
  void Field(const std::string& name, const std::string& value, const std::string& indent = "") {
    std::string tag = XmlTagName(name);
    text += indent + "        <" + tag + ">" + XmlTextValue(value) + "</" + tag + ">\n";
  }
  void Raw(const std::string& line) { text += line; }
};

void ReportInfo(XmlOut& x, const report_system_struct& s) {
  // XmlTagName turns the blank into "_", so this group is written as <Report_Info>.
  x.Group("Report Info");
  x.Field("Product", s.product);
  x.Field("Version", s.version);
  x.Field("Date", s.date);
  x.Field("Time", s.time);
  x.EndGroup("Report Info");
}

void ProcessingInformation(XmlOut& x, const report_system_struct& s) {
  x.Group("Processing_Information");
  x.Field("SystemName", s.system_name);
  x.Field("Location1", s.location1);
  x.Field("Location2", s.location2);
  x.Field("Operator", s.operator_name);
  // The count comes first and the indices start at 0, giving UserField0_Type, UserField0_Name and
  // UserField0 for the first field; the type is written in hex, e.g. 10 as "0x a" without the
  // blank, i.e. "0xa".
  x.Field("UserFieldCount", FormatText("%d", static_cast<int>(s.user_fields.size())));
  for (size_t i = 0; i < s.user_fields.size(); ++i) {
    const UserField& f = s.user_fields[i];
    x.Field(FormatText("UserField%d_Type", static_cast<int>(i)), FormatText("0x%x", f.type));
    x.Field(FormatText("UserField%d_Name", static_cast<int>(i)), f.name);
    x.Field(FormatText("UserField%d", static_cast<int>(i)), f.value);
  }
  x.EndGroup("Processing_Information");
}

const char* YesNo(bool flag) { return flag ? "Yes" : "No"; }

// The storage capacity is passed in by the caller, because it is taken from the first drive rather
// than from the system record.
void SystemInformation(XmlOut& x, const report_system_struct& s, const std::string& storage_capacity) {
  x.Group("System Information");
  x.Field("Asset Identifier", s.asset_id);
  x.Field("System Serial Number", s.serial_number);
  x.Field("System Chassis Type", s.chassis_type);
  x.Field("System FallbackChassis Type", s.fallback_chassis_type);
  x.Field("System Manufacturer", s.manufacturer);
  x.Field("System ProductName", s.product_name);
  x.Field("System Description", s.description);
  x.Field("System SKU", s.sku);
  x.Field("System UUID", s.uuid);
  x.Field("System Version", s.version_text);
  x.Field("System Memory", s.memory);
  x.Field("System Memory Details", s.memory_details);
  x.Field("Processor", s.processor);
  x.Field("Storage Capacity", storage_capacity);
  x.Field("Computrace", s.computrace);
  x.Field("MdmAutopilot", s.mdm_autopilot);
  x.Field("MAC Address", s.mac_address);
  x.Field("Display Resolution", s.display_resolution);
  x.Field("Display Size", s.display_size);
  x.Field("Display Aspect", s.display_aspect);
  x.Field("Display Aspect Name", s.display_aspect_name);
  x.Field("Display Color", s.display_color);
  x.Field("Display Refresh", s.display_refresh);
  x.Field("Video", s.video);
  x.Field("Keyboard", s.keyboard);
  x.Field("Webcam", s.webcam);
  x.Field("Mobile Data", s.mobile_data);
  x.Field("WiFi", s.wifi);
  x.Field("Optical", s.optical);
  // Booleans are written as "Yes" or "No" here, unlike the TRUE/FALSE of the storage entries.
  x.Field("Bluetooth", YesNo(s.bluetooth));
  x.Field("Fingerprint", YesNo(s.fingerprint));
  x.Field("Touchscreen", YesNo(s.touchscreen));
  x.Field("GPS Navigation", YesNo(s.gps));
  x.Field("Original Operating System", s.original_os);
  x.Field("Original Product ID", s.original_product_id);
  x.Field("Original Product Key", s.original_product_key);
  x.Field("Original Organization", s.original_organization);
  x.Field("Original User", s.original_user);
  // Both grades come from the testing status; the cosmetic grade is written again as "Grade" in
  // System Condition.
  x.Field("Functional Grade", s.testing.functional_grade);
  x.Field("Cosmetic Grade", s.testing.cosmetic_grade);
  x.EndGroup("System Information");
}

void SystemCondition(XmlOut& x, const report_system_struct& s) {
  x.Group("System Condition");
  x.Field("Grade", s.testing.cosmetic_grade);
  // Entries with an empty value are skipped, and each entry name becomes its own tag through
  // XmlTagName.
  for (const ConditionEntry& e : s.testing.condition) {
    if (!e.value.empty()) x.Field(e.name, e.value);
  }
  x.EndGroup("System Condition");
}

void Devices(XmlOut& x, const report_system_struct& s) {
  x.Group("Devices");
  // Counts the batteries already written, so the n-th type-29 component is paired with the n-th
  // entry of s.batteries. Type-29 components beyond that list fall to the generic branch and are
  // written as <Component>.
  size_t battery = 0;
  for (const Component& c : s.components) {
    // Codes 0 and 18, and every code of 40 or more, are left out of the document.
    if (c.type == 0 || c.type == 18 || c.type >= 40) continue;
    const std::string ind = "        ";
    // Types 1 and 2 get an element named after their type, with detail fields. The same fields
    // carry different data per type: for type 1, form_factor is written as Generation; for type 2,
    // cores is written as ErrorCorrection.
    if (c.type == 1 || c.type == 2) {
      std::string tag = XmlTagName(ElementName(c.type));
      x.Raw(ind + "<" + tag + ">\n");
      x.Field("Qty", FormatText("%d", c.quantity), ind);
      x.Field("Manufacturer", c.manufacturer, ind);
      x.Field("Model", c.model, ind);
      x.Field("SerialNumber", c.serial, ind);
      x.Field("Speed", c.speed, ind);
      if (c.type == 1) {
        x.Field("Cores", c.cores, ind);
        x.Field("Type", c.type_text, ind);
        x.Field("Generation", c.form_factor, ind);
      } else {
        x.Field("Size", c.size, ind);
        x.Field("Type", c.type_text, ind);
        x.Field("FormFactor", c.form_factor, ind);
        x.Field("ErrorCorrection", c.cores, ind);
      }
      x.Raw(ind + "</" + tag + ">\n");
    } else if (c.type == 29 && battery < s.batteries.size()) {
      const Battery& b = s.batteries[battery++];
      x.Raw(ind + "<Battery>\n");
      x.Field("Manufacturer", b.manufacturer, ind);
      x.Field("Model", b.model, ind);
      x.Field("SerialNumber", b.serial, ind);
      x.Field("Chemistry", b.chemistry, ind);
      x.Field("BuildDate", b.build_date, ind);
      x.Field("Capacity", FormatText("%d", b.capacity), ind);
      x.Field("MaxCharge", FormatText("%d", b.max_charge), ind);
      x.Field("Health", FormatText("%d", b.health), ind);
      x.Field("Grade", b.grade, ind);
      x.Field("DischargeResult", b.discharge_result, ind);
      x.Field("DischargePercent", b.discharge_percent, ind);
      x.Field("DischargeTime", b.discharge_time, ind);
      x.Raw(ind + "</Battery>\n");
    } else {
      // Types 3 to 8 are written as <Optical>, every other remaining type as <Component>, with the
      // type name as the Type field.
      bool optical = c.type >= 3 && c.type <= 8;
      std::string tag = optical ? "Optical" : "Component";
      x.Raw(ind + "<" + tag + ">\n");
      x.Field("Type", ElementName(c.type), ind);
      x.Field("Manufacturer", c.manufacturer, ind);
      x.Field("Model", c.model, ind);
      x.Field("Description", c.description, ind);
      x.Raw(ind + "</" + tag + ">\n");
    }
  }
  x.EndGroup("Devices");
}

void Drives(XmlOut& x, const report_system_struct& s) {
  // These lines are written raw, outside any group, so the Storage elements sit directly inside
  // SYSTEM INVENTORY after Devices.
  x.Raw(FormatText("        <StorageCount>%d</StorageCount>\n", static_cast<int>(s.devices.size())));
  for (const report_device_struct* d : s.devices) {
    x.Raw("        <Storage>\n");
    const std::string ind = "        ";
    x.Field("SerialNumber", d->serial, ind);
    x.Field("SerialNumber_Alt", d->serial_alt, ind);
    x.Field("Location1", d->location1, ind);
    x.Field("Location2", d->location2, ind);
    x.Field("Manufacturer", d->manufacturer, ind);
    x.Field("Model", d->model, ind);
    x.Field("Code", d->firmware, ind);
    x.Field("DeviceType", d->device_type, ind);
    x.Field("Size", d->capacity, ind);
    x.Field("BlockSize", d->block_size, ind);
    // The cast to long long keeps the value matched to %lld whatever the field's own type is.
    x.Field("PowerOnHours", FormatText("%lld", static_cast<long long>(d->power_on_hours)), ind);
    x.Field("ErasureDate", d->end_date, ind);
    x.Field("ErasureTime", d->end_time, ind);
    x.Field("ErasureMethod", d->method, ind);
    x.Field("ErasurePlan", d->erasure_plan, ind);
    x.Field("ErasureResults", d->result_text, ind);
    x.Field("Certified", d->certified ? "TRUE" : "FALSE", ind);
    x.Field("LogHash", d->stored_hash, ind);
    x.Raw("        </Storage>\n");
  }
}

// Absent results write nothing. When `details` is set, Details is written before Result.
void Test(XmlOut& x, const char* name, const TestingStatus::Result& r, bool details = false) {
  if (!r.present) return;
  x.Section(name);
  if (details) x.Field("Details", r.details);
  x.Field("Result", r.result);
  x.EndSection(name);
}

// Keyboard and CPU write Result before Details. The display block writes the display colour and
// touch-screen values instead of a result, and the memory block adds what was tested; the section
// order is fixed.
void TestBlocks(XmlOut& x, const TestingStatus& t) {
  if (t.keyboard.present) {
    x.Section("KeyboardTest");
    x.Field("Result", t.keyboard.result);
    x.Field("Details", t.keyboard.details);
    x.EndSection("KeyboardTest");
  }
  if (t.display.present) {
    x.Section("DisplayTest");
    x.Field("DisplayColor", t.display_color);
    x.Field("TouchScreen", t.touch_screen);
    x.EndSection("DisplayTest");
  }
  if (t.cpu.present) {
    x.Section("CPUTest");
    x.Field("Result", t.cpu.result);
    x.Field("Details", t.cpu.details);
    x.EndSection("CPUTest");
  }
  if (t.memory.present) {
    x.Section("MemoryTest");
    x.Field("Tested", t.memory_tested);
    x.Field("Result", t.memory.result);
    x.EndSection("MemoryTest");
  }
  Test(x, "BatteryDrainTest", t.battery_drain, true);
  Test(x, "PriceCheck", t.price_check, true);
  Test(x, "StorageTest", t.storage);
  Test(x, "MicrophoneTest", t.microphone);
  Test(x, "SpeakerTest", t.speaker);
  Test(x, "WebcamTest", t.webcam);
  Test(x, "SensorTest", t.sensor);
  Test(x, "BluetoothTest", t.bluetooth);
}

}  // namespace

// Each disallowed character maps to one "_", unless nothing has been kept yet. Examples: "System
// Serial Number" gives "System_Serial_Number"; " 1st" gives "1st" and then "_1st", because a name
// must not start with a digit; "x " gives "x_"; an empty name gives "_".
std::string XmlTagName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (IsNameChar(c)) {
      out += c;
    } else if (!out.empty()) {
      out += '_';
    }
  }
  if (out.empty() || !((out[0] >= 'A' && out[0] <= 'Z') || (out[0] >= 'a' && out[0] <= 'z') || out[0] == '_')) {
    out = "_" + out;
  }
  return out;
}

// Uses the same scheme as XmlTagName without the first-character rule: "a<b" gives "a_b", "\n5"
// gives "5", and a value made only of replaced characters gives an empty text.
std::string XmlTextValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (!IsTextBad(c)) {
      out += c;
    } else if (!out.empty()) {
      out += '_';
    }
  }
  return out;
}

std::string FormatSystemXml(const report_system_struct& sys, const std::string& testing_hash,
                            const std::vector<XmlSection>& extra) {
  XmlOut x;
  x.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  x.Section("SYSINFO");
  x.Section("SYSTEM INVENTORY");
  ReportInfo(x, sys);
  ProcessingInformation(x, sys);
  // Only the first drive's capacity is reported at system level; with no drives the field is
  // written empty.
  std::string capacity = sys.devices.empty() ? std::string() : sys.devices[0]->capacity;
  SystemInformation(x, sys, capacity);
  SystemCondition(x, sys);
  Devices(x, sys);
  Drives(x, sys);
  x.EndSection("SYSTEM INVENTORY");
  TestBlocks(x, sys.testing);
  // Caller sections come after the test blocks and before HASHES; their names and values are
  // cleaned like every other field.
  for (const XmlSection& section : extra) {
    x.Section(section.name);
    for (const auto& [name, value] : section.fields) x.Field(name, value);
    x.EndSection(section.name);
  }
  x.Section("HASHES");
  x.Field("TESTING_HASH", testing_hash);
  x.EndSection("HASHES");
  x.EndSection("SYSINFO");
  // Ends the document with a line feed after the closing SYSINFO tag.
  x.Raw("\n");
  return x.text;
}
