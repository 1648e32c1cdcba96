// The system-information document of one system (HTML, XML, text, CSV, comma list, the
// components XML of one ERP integration), the Chromebook DeviceInfo XML, the capacity text,
// and the identity of the machine the server runs on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "reports/report_collection.h"

// Render styles.
constexpr int kExportHtml = 0;
constexpr int kExportXml = 2;
constexpr int kExportXmlErp = 3;
constexpr int kExportText = 4;
constexpr int kExportCsv = 5;
constexpr int kExportComma = 6;
constexpr int kExportComponents = 100;

// Inventory selectors.
constexpr int kSelectorErp = 500;
constexpr int kSelectorErpTemplate = 1000;

// System indexes besides the collection's own.
constexpr int kOwnSystem = -1;
constexpr int kChromebookSystem = -2;

// FormatCapacity: a byte count as "500KB", "1.5GB", "2TB" by the client profile's
// FRACTIONAL_CAPACITY_STORAGE (0..3) and CAPACITY_SPACE.
std::string FormatCapacity(uint64_t bytes, int fractional_mode, bool space);
// The same with the settings of the client profile in force.
std::string FormatCapacity(uint64_t bytes);

// Format_BIOS_Data: one field (count 1) or a multi-value field in `style`, appended to `out`.
void Format_BIOS_Data(std::string& out, const std::vector<std::string>& names,
                      const std::vector<std::string>& values, const std::vector<int>& widths, int style);

// A section of the caller's after the test blocks: its name and its fields.
struct XmlSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> fields;
};

// Whether the record holds any system or mainboard price (its pricing groups are then written).
bool HasSystemPrices(const report_system_struct& s);

// What the document takes besides the system record.
struct ExportOptions {
  bool system_pricing = false;  // "System Pricing" and "Motherboard Pricing" groups
  bool drive_pricing = false;   // the four prices of each drive
  // The ERP profile's template lines (caption, template text) for the ERP template variant;
  // `fill_placeholder` fills the other placeholders of a text (left as is without it).
  std::vector<std::pair<std::string, std::string>> erp_template;
  std::function<std::string(const std::string&)> fill_placeholder;
  // When set, the HASHES value as given; otherwise made from the date, the serial of this
  // machine and the time (`date` "MM/DD/YYYY" and `time` "HH:MM:SS", now when empty).
  std::string testing_hash;
  std::string date, time;
  std::vector<XmlSection> extra_sections;  // after the test blocks
  bool components_final_newline = true;
};

// The document of one system record; `own` marks this machine's description.
std::string FormatSystemDocument(const report_system_struct& sys, bool own, const std::string& note, int style,
                                 int selector, const ExportOptions& options);
// Makor_Export_BIOS_Information: the components XML of one system record.
std::string Makor_Export_BIOS_Information(const report_system_struct& sys, const std::string& note, int selector,
                                          const ExportOptions& options);

// The whole document of system `index` of `collection` (kOwnSystem: this machine) as text.
std::string FormatBiosInformation(const ReportCollection* collection, int index, const std::string& note, int style,
                                  int selector);
// Export_BIOS_Information: writes that document to `path` (its folder created first),
// truncating or appending, atomically when truncating. False (logged) when it cannot be
// written.
bool Export_BIOS_Information(const ReportCollection* collection, int index, const std::string& path,
                             const std::string& note, bool truncate, int style, int selector);
bool Export_BIOS_Information(const ReportCollection* collection, int index, const std::string& path,
                             const std::string& note, bool truncate, int style, int selector,
                             const ExportOptions& options);

// WriteDeviceInfoXml's document for a Chromebook's storage device and its system.
std::string FormatDeviceInfoXml(const report_device_struct& dev, const report_system_struct& sys);
// The same with the run's status text ("Passed!", "Failed!", ...) giving ErasureResults.
std::string FormatDeviceInfoXml(const report_device_struct& dev, const report_system_struct& sys,
                                const std::string& status);
// WriteDeviceInfoXml: "<folder>/<serial>.xml" (serial made safe as a name); false, logged,
// when it cannot be written.
bool WriteDeviceInfoXml(const std::string& folder, const report_device_struct& dev, const report_system_struct& sys,
                        const std::string& status);

// "<prefix><serial>.xml" with the serial made safe as a name ("sysinfo_", "makor_", "erpsys_").
std::string ExportFileName(const std::string& prefix, const std::string& serial);

// The machine the server runs on, read from the firmware tables (DMI folder, by default
// "/sys/class/dmi/id") and tidied; logged as the "System Summary". Read at the first
// OwnSystem() after start-up or after SetDmiFolder (which start-up and tests call before
// any reader holds the record).
void SetDmiFolder(const std::string& folder);
const report_system_struct& OwnSystem();
