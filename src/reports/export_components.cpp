// Makor_Export_BIOS_Information: the components XML of one ERP integration, "<root><audit>"
// around the system's identity, its hardware by category, its drives and its tests.
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "reports/export_parts.h"
#include "reports/export_text.h"

namespace {

// Names of the other device categories by component code; null: not written here.
const char* CategoryName(int code) {
  // Codes 0–8 have no name here: processors (1), memory (2) and optical drives (3–8) get their own
  // groups. Any code whose entry is null, or which lies outside 0–39, is skipped by
  // OtherCategories.
  static const char* const kNames[40] = {
      nullptr,           nullptr,        nullptr,          nullptr,         nullptr,
      nullptr,           nullptr,        nullptr,          nullptr,         "Video Adapter",
      "Audio Device",    "Docking_Station", "Modem",        "Flash Reader",  "Storage Controller",
      "Network Device",  "Firewire 1394", "Cardbus",       "USB Controller", "Serial",
      "Parallel",        "Management",   "Multimedia",     "Wireless",      "I20",
      "Encryption",      "Data_Aquisition", "USB_Device",  "Uncategorized", nullptr,
      "Human-Interface Device", "Monitor", nullptr,        "Webcam",        "Touchscreen",
      "Fingerprint",     "GPS",          "Mobile Data",    nullptr,         "Bluetooth"};
  return code >= 0 && code < 40 ? kNames[code] : nullptr;
}

const char* OpticalType(int code) {
  static const char* const kTypes[] = {"CDROM Reader", "CDROM Writer", "DVD Reader",
                                       "DVD Writer",   "BluRay Reader", "BluRay Writer"};
  // Indexes six names from code 3, so callers must pass 3–8; OpticalDrives filters to exactly that
  // range.
  return kTypes[code - 3];
}

// The name is escaped as an attribute value. Top-level groups use the default eight-space indent,
// while OtherCategories passes six spaces.
void ItemStart(ExportWriter& w, const std::string& name, const char* indent = "        ") {
  w.Raw(indent + std::string("<components name=\"") + XmlAttributeValue(name) + "\">\n");
}

void ItemEnd(ExportWriter& w, const char* indent = "        ") { w.Raw(indent + std::string("</components>\n")); }

// Fields are written in this fixed order. MerpAssetID is always empty, and the four feature flags
// come out through YesNo.
void SystemInformation(ExportWriter& w, const report_system_struct& s, const std::string& note) {
  w.GroupStart("System Information", note);
  w.Field("SoftwareProduct", "Mervox");
  w.Field("SoftwareVersion", "v" + ExportVersionText());
  w.Field("Manufacturer", s.manufacturer);
  w.Field("Model", s.product_name);
  w.Field("AssetTag", s.asset_id);
  w.Field("MerpAssetID", "");
  w.Field("ChassisType", s.chassis_type);
  w.Field("FallbackChassisType", s.fallback_chassis_type);
  w.Field("Description", s.description);
  w.Field("UUID", s.uuid);
  w.Field("Version", s.version_text);
  w.Field("SerialNumber", s.serial_number);
  w.Field("Memory", s.memory);
  w.Field("Memory_Details", s.memory_details);
  w.Field("Processor", s.processor);
  w.Field("Computrace", s.computrace);
  w.Field("MdmAutopilot", s.mdm_autopilot);
  w.Field("MAC_Address", s.mac_address);
  w.Field("Video", s.video);
  w.Field("Resolution", s.display_resolution);
  w.Field("DisplaySize", s.display_size);
  w.Field("DisplayAspect", s.display_aspect);
  w.Field("DisplayAspectName", s.display_aspect_name);
  w.Field("DisplayColor", s.display_color);
  w.Field("DisplayRefresh", s.display_refresh);
  w.Field("Keyboard", s.keyboard);
  w.Field("Webcam", s.webcam);
  w.Field("Mobile Data", s.mobile_data);
  w.Field("WiFi", s.wifi);
  w.Field("Bluetooth", YesNo(s.bluetooth));
  w.Field("Fingerprint", YesNo(s.fingerprint));
  w.Field("Touchscreen", YesNo(s.touchscreen));
  w.Field("GPS Navigation", YesNo(s.gps));
  w.Field("OriginalProductKey", s.original_product_key);
  w.Field("OriginalSystemOS", s.original_os);
  w.Field("OriginalProductID", s.original_product_id);
  w.Field("OriginalOrganization", s.original_organization);
  w.Field("OriginalUser", s.original_user);
  w.Field("Functional Grade", s.testing.functional_grade);
  w.Field("Cosmetic Grade", s.testing.cosmetic_grade);
  w.GroupEnd("System Information");
}

// Both bounds are inclusive; passing the same code twice tests for a single category.
bool Has(const report_system_struct& s, int from, int to) {
  for (const Component& c : s.components) {
    if (c.type >= from && c.type <= to) return true;
  }
  return false;
}

// Code 1 writes processors; any other code writes under the Memory names. The group opens as soon
// as one component of the type exists, even if its quantity is 0. Quantity 0 leaves the group
// empty, while quantity 2 repeats the same item twice.
void ProcessorsAndMemory(ExportWriter& w, const report_system_struct& s, int code) {
  if (!Has(s, code, code)) return;
  const char* group = code == 1 ? "Processors" : "Memory";
  const char* item = code == 1 ? "Processor" : "Memory";
  w.GroupStart(group);
  for (const Component& c : s.components) {
    if (c.type != code) continue;
    for (int unit = 0; unit < c.quantity; ++unit) {
      ItemStart(w, item);
      WriteComponentFields(w, c);
      ItemEnd(w);
    }
  }
  w.GroupEnd(group);
}

void OpticalDrives(ExportWriter& w, const report_system_struct& s) {
  if (!Has(s, 3, 8)) return;
  w.GroupStart("Optical Drives");
  for (const Component& c : s.components) {
    if (c.type < 3 || c.type > 8) continue;
    ItemStart(w, "Optical_Drive");
    w.EntryField("Type", OpticalType(c.type));
    w.EntryField("Manufacturer", c.manufacturer);
    w.EntryField("Model", c.model);
    w.EntryField("Description", c.description);
    ItemEnd(w);
  }
  w.GroupEnd("Optical Drives");
}

void Batteries(ExportWriter& w, const report_system_struct& s) {
  if (s.batteries.empty()) return;
  w.GroupStart("Batteries");
  for (const Battery& b : s.batteries) {
    ItemStart(w, "Battery");
    WriteBatteryFields(w, b);
    ItemEnd(w);
  }
  w.GroupEnd("Batteries");
}

// Each run of consecutive components of one category is one group of that category.
void OtherCategories(ExportWriter& w, const report_system_struct& s) {
  int open = -1;
  std::string group;
  for (const Component& c : s.components) {
    const char* name = CategoryName(c.type);
    if (name == nullptr) continue;
    if (c.type != open) {
      if (open >= 0) w.GroupEnd(group);
      open = c.type;
      // The plural is formed by appending "s", so "Webcam" becomes "Webcams" and "Serial" becomes
      // "Serials".
      group = std::string(name) + "s";
      w.GroupStart(group);
    }
    ItemStart(w, name, "      ");
    // The entry tag is the category name passed through XmlTagName, and the description is its
    // only content.
    w.EntryField(XmlTagName(name), c.description);
    ItemEnd(w, "      ");
  }
  if (open >= 0) w.GroupEnd(group);
}

// Uses the short drive field set (all false), then the user fields numbered from UserField0.
void Drives(ExportWriter& w, const report_system_struct& s) {
  if (s.devices.empty()) return;
  w.GroupStart("Drives");
  for (const report_device_struct* d : s.devices) {
    ItemStart(w, "Drive");
    WriteDriveFields(w, *d, false);
    for (size_t i = 0; i < d->user_fields.size(); ++i) {
      w.EntryField(FormatText("UserField%d", static_cast<int>(i)), d->user_fields[i].value);
    }
    ItemEnd(w);
  }
  w.GroupEnd("Drives");
}

}  // namespace

// Identity, pricing (when enabled), condition and pictures are always written. The hardware
// sections appear only for selector 0 or the ERP selector, and test blocks always close the audit.
std::string Makor_Export_BIOS_Information(const report_system_struct& sys, const std::string& note, int selector,
                                          const ExportOptions& options) {
  ExportWriter w(kExportComponents);
  w.DocumentStart();
  SystemInformation(w, sys, note);
  if (options.system_pricing) {
    WritePricing(w, "System Pricing", sys.price_high, sys.price_low, sys.price_average, sys.price_auction);
    WritePricing(w, "Motherboard Pricing", sys.mb_price_high, sys.mb_price_low, sys.mb_price_average, sys.mb_price_auction);
  }
  WriteCondition(w, sys.testing);
  if (!sys.testing.pictures.empty()) WritePictures(w, sys.testing);
  if (selector == 0 || selector == kSelectorErp) {
    ProcessorsAndMemory(w, sys, 1);
    ProcessorsAndMemory(w, sys, 2);
    OpticalDrives(w, sys);
    Batteries(w, sys);
    OtherCategories(w, sys);
    Drives(w, sys);
  }
  WriteTestBlocks(w, sys);
  w.DocumentEnd();
  // Optional trailing newline after the closing tag, controlled by the export options.
  if (options.components_final_newline) w.Raw("\n");
  return w.text();
}
