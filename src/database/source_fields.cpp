// The source fields a mapping can point at, per group, in the order the panel lists them.
#include "database/db_profile.h"
#include "foundation/log.h"
#include "platform/state.h"
#include "profiles/product_store.h"
#include "profiles/user_field_template.h"

namespace {

// Appends the prefix followed by each number from first to last inclusive. For example,
// ("FlexString", 1, 4) gives FlexString1 to FlexString4. Nothing is added when first exceeds last.
void AddNumbered(std::vector<std::string>& list, const char* prefix, int first, int last) {
  for (int i = first; i <= last; ++i) list.push_back(FormatText("%s%d", prefix, i));
}

// These names are the keys DeviceFieldValue looks up. A name listed here without a matching value
// entry reads as empty.
std::vector<std::string> DeviceFields() {
  std::vector<std::string> list = {"Manufacturer", "Model", "Serial Number", "WWN", "Microcode Revision", "Capacity",
                                   "Maximum LBA", "Block Size", "RPM", "Form Factor", "Device Type", "Health Score",
                                   "Grade", "Reallocated Sectors", "Power On Hours"};
  // The four flex strings sit between the hardware fields and the erasure fields in panel order.
  AddNumbered(list, "FlexString", 1, 4);
  for (const char* name :
       {"Third Party Verify", "Device Summary", "Erasure Summary", "Erasure Method", "Erasure Results",
        "Erasure Reason", "Erasure Duration", "Erasure Start Date", "Erasure Start Time", "Erasure Start DateTime",
        "Erasure End Date", "Erasure End Time", "Erasure End DateTime", "Erasure Operator", "Erasure Rule",
        "Erasure Security Hash", "Erasure Security Key", "System Asset ID", "Location1", "Location2"}) {
    list.push_back(name);
  }
  return list;
}

// Names take the form "item (value)". Storage Device and System get six values each, and
// Motherboard, CPU and Memory four each, 24 names in all, e.g. "CPU (Average)".
std::vector<std::string> PricingFields() {
  std::vector<std::string> list;
  for (const char* item : {"Storage Device", "System"}) {
    for (const char* value : {"Dimensions", "Weight", "High", "Low", "Average", "Auction"}) {
      list.push_back(FormatText("%s (%s)", item, value));
    }
  }
  for (const char* item : {"Motherboard", "CPU", "Memory"}) {
    for (const char* value : {"High", "Low", "Average", "Auction"}) list.push_back(FormatText("%s (%s)", item, value));
  }
  return list;
}

// A fixed list. System Asset ID also appears among the device fields, where the device's own asset
// id is tried before the system's.
std::vector<std::string> SystemFields() {
  return {"System Name", "System Asset ID", "System Location 1", "System Location 2", "Processing Date",
          "Processing Time", "Processing DateTime", "PXE Profile", "Report Filename", "System Manufacturer",
          "System Product Name", "System SKU", "System UUID", "System MAC", "System Version", "System Serial Number",
          "System Chassis Type", "Original Product Key", "Bios Manufacturer", "Bios Date", "Bios Version",
          "Motherboard Manufacturer", "Motherboard Model", "Motherboard Version", "Motherboard Serial Number",
          "Processor Information", "Processor Manufacturer", "Processor Model", "Processor Serial Number",
          "Processor Speed", "Processor Cores", "Processor Type", "Memory Information", "Memory Details",
          "Memory Manufacturer", "Memory Model", "Memory Serial Number", "Memory Size", "Memory Speed",
          "Memory Type", "Component Type", "Component Manufacturer", "Component Model", "Component Serial Number",
          "Battery Information", "Battery Manufacturer", "Battery Serial Number", "Battery ID",
          "Battery Build Date", "Battery Chemistry", "Battery Capacity", "Battery Full Charge", "Battery Life",
          "Battery Grade", "Video Adapter", "Display Resolution", "Display Size", "Display Color",
          "Display Aspect", "Display Refresh", "Network Adapter", "Optical Device", "Multimedia", "Device Count"};
}

std::vector<std::string> TestFields() {
  std::vector<std::string> list = {
      "MDM/Autopilot Test Results", "Computrace Test Results", "CPU Test Results", "CPU Test Details",
      "Memory Test Results", "BatteryDrain Test Results", "Keyboard Test Results", "Display Test Results",
      "USB Port Test Results", "USB Port Test Details", "Wifi Test Results", "Webcam Test Results",
      "Speaker Test Results", "Microphone Test Results", "Storage Test Results"};
  // The prefix ends in a space, so the names read "External 1" to "External 5", unlike
  // "FlexString1".
  AddNumbered(list, "External ", 1, 5);
  list.push_back("Functional Grade");
  list.push_back("Cosmetic Grade");
  // Gives "Cosmetic Answer 1" to "Cosmetic Answer 15", after the two grade names.
  AddNumbered(list, "Cosmetic Answer ", 1, 15);
  for (const char* name : {"ATA Grade File", "SCSI Grade File", "NVME Grade File", "Image Deployed", "Image Script"}) {
    list.push_back(name);
  }
  return list;
}

// Unlike the fixed groups, user field names come from the product's user-field template in the
// override folder, loaded again on each call.
std::vector<std::string> UserFields() {
  std::vector<UserFieldRecord> fields;
  std::vector<std::string> list;
  auto settings = GetProductSettings();
  // Missing product settings or a failed template load gives an empty list rather than an error.
  if (!settings || !LoadUserFields(State().override_folder, settings->user_fields_template, fields)) return list;
  for (const UserFieldRecord& field : fields) list.push_back(field.name);
  return list;
}

}  // namespace

// Each call builds a new list. An unknown group gets an empty list.
std::vector<std::string> SourceFieldsOf(const std::string& group) {
  if (group == kDeviceFields) return DeviceFields();
  if (group == kSystemFields) return SystemFields();
  if (group == kTestFields) return TestFields();
  if (group == kUserFields) return UserFields();
  if (group == kPricingFields) return PricingFields();
  return {};
}
