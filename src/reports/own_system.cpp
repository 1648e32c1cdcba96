// The machine the server runs on: its identity read from the firmware tables (DMI) once, tidied
// for makers that fill the fields in their own way, and logged as the "System Summary".
#include <cstdlib>
#include <mutex>
#include <utility>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"
#include "profiles/product_store.h"
#include "reports/system_export.h"

namespace {

// Process-wide cache of the machine's identity: the mutex guards every field, `folder` is where
// the DMI files are read from, and `loaded` says whether `system` holds a reading of that folder.
struct OwnState {
  std::mutex mutex;
  std::string folder = "/sys/class/dmi/id";
  bool loaded = false;
  report_system_struct system;
};

// A function-local static, so the state is built on first use and shared by all callers.
OwnState& State() {
  static OwnState state;
  return state;
}

// A missing or unreadable file gives an empty string instead of a failure, so absent fields show
// as blank.
std::string DmiValue(const std::string& folder, const char* name) {
  std::string text;
  if (!fs::ReadFile(folder + "/" + name, text)) return std::string();
  return TrimWhiteSpace(text);
}

// SMBIOS chassis type codes as names.
std::string ChassisName(const std::string& code) {
  static const char* const kNames[] = {"Other", "Unknown", "Desktop", "Low Profile Desktop", "Pizza Box",
                                       "Mini Tower", "Tower", "Portable", "Laptop", "Notebook", "Hand Held",
                                       "Docking Station", "All in One", "Sub Notebook", "Space-saving",
                                       "Lunch Box", "Main Server Chassis", "Expansion Chassis", "SubChassis",
                                       "Bus Expansion Chassis", "Peripheral Chassis", "RAID Chassis",
                                       "Rack Mount Chassis", "Sealed-case PC", "Multi-system chassis",
                                       "Compact PCI", "Advanced TCA", "Blade", "Blade Enclosure", "Tablet",
                                       "Convertible", "Detachable", "IoT Gateway", "Embedded PC", "Mini PC",
                                       "Stick PC"};
  // atoi gives 0 for text that does not start with digits, which is outside the table, so the raw
  // text is returned; "9" gives kNames[8], "Laptop", and "36" gives "Stick PC".
  int n = std::atoi(code.c_str());
  if (n >= 1 && n <= static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return kNames[n - 1];
  return code;
}

bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Some makers keep the model in the version or the SKU and a type number in the product name.
void TidyLenovo(report_system_struct& s) {
  if (!Has(s.manufacturer, "LENOVO")) return;
  WriteLogF(0, "lenovo preswap data: Name = %s, Version = %s\n    SKU = %s\n", s.product_name.c_str(),
            s.version_text.c_str(), s.sku.c_str());
  // First step: when the product name lacks "Think" but the version has it, the two are exchanged.
  if (!Has(s.product_name, "Think") && Has(s.version_text, "Think")) {
    WriteLog("lenovo swap ProductName and Version\n", 0);
    std::swap(s.product_name, s.version_text);
  }
  WriteLogF(0, "lenovo preswap data2: Name = %s, Version = %s\n    SKU = %s\n", s.product_name.c_str(),
            s.version_text.c_str(), s.sku.c_str());
  size_t think = s.sku.find("Think");
  // Runs on the result of the swap: if the name still lacks "Think" and the SKU holds it, the old
  // name moves to the version and the name becomes the SKU from "Think" on, so SKU "XX ThinkPad
  // T14" gives "ThinkPad T14".
  if (!Has(s.product_name, "Think") && think != std::string::npos) {
    WriteLog("lenovo move ProductName into Version then extract SKU\n", 0);
    s.version_text = s.product_name;
    s.product_name = s.sku.substr(think);
  }
}

void NoMfgInModel(report_system_struct& s) {
  // Applies only when the product setting is on and a manufacturer was read; an empty manufacturer
  // would otherwise match at position 0.
  if (GetProductSettings()->no_mfg_in_model == 0 || s.manufacturer.empty()) return;
  size_t at = s.product_name.find(s.manufacturer);
  if (at == std::string::npos) return;
  WriteLog("StringTweak_NoMfgInModel\n", 0);
  // Only the first occurrence is blanked, with one space per manufacturer character; the trim loop
  // below removes these blanks at the ends, but blanks left in the middle stay.
  s.product_name.replace(at, s.manufacturer.size(), std::string(s.manufacturer.size(), ' '));
}

report_system_struct ReadOwnSystem(const std::string& folder) {
  report_system_struct s;
  s.manufacturer = DmiValue(folder, "sys_vendor");
  s.product_name = DmiValue(folder, "product_name");
  s.version_text = DmiValue(folder, "product_version");
  s.serial_number = DmiValue(folder, "product_serial");
  s.sku = DmiValue(folder, "product_sku");
  s.uuid = DmiValue(folder, "product_uuid");
  s.asset_id = DmiValue(folder, "chassis_asset_tag");
  s.chassis_type = ChassisName(DmiValue(folder, "chassis_type"));
  // TidyLenovo runs first so that NoMfgInModel works on the product name as it ends up after the
  // Lenovo swaps.
  TidyLenovo(s);
  NoMfgInModel(s);
  for (std::string* text : {&s.manufacturer, &s.product_name, &s.version_text, &s.serial_number, &s.sku, &s.uuid,
                            &s.asset_id, &s.chassis_type}) {
    *text = TrimWhiteSpace(*text);
  }
  // s.serial is a copy of the trimmed serial number.
  s.serial = s.serial_number;
  std::string summary = "\n\nSystem Summary\n-----------------------------\n";
  const std::pair<const char*, const std::string*> lines[] = {
      {"Manufacturer", &s.manufacturer}, {"Product Name", &s.product_name}, {"Version", &s.version_text},
      {"SKU", &s.sku},                   {"Serial Number", &s.serial_number}, {"UUID", &s.uuid},
      {"Asset Tag", &s.asset_id},        {"Chassis Type", &s.chassis_type}};
  // Each name is padded to 20 characters so the colons of the summary line up.
  for (const auto& [name, value] : lines) summary += FormatText("%-20s: %s\n", name, value->c_str());
  WriteLog(summary, 0);
  return s;
}

}  // namespace

// Clearing `loaded` makes the next OwnSystem call read from the new folder and overwrite the
// cached record in place.
void SetDmiFolder(const std::string& folder) {
  OwnState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.folder = folder;
  state.loaded = false;
}

// The first call, and the first after SetDmiFolder, reads the files and logs the summary under the
// lock; later calls return the cached record without reading again.
const report_system_struct& OwnSystem() {
  OwnState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.loaded) {
    state.system = ReadOwnSystem(state.folder);
    state.loaded = true;
  }
  return state.system;
}
