// The field vocabulary tables, the header placeholders and the editor preview's samples.
#include "reports/report_fields.h"

#include <cctype>

namespace {

// Holds the device vocabulary in table order: name, blank-padded column caption and preview
// sample. The three SMART rows stand for every attribute number, because FindReportField maps
// "__194>" onto "__X>".
const std::vector<ReportField> kDeviceFields = {
    {"<HDD_SN>", "SERIALNUM ", "S4UNNF1NA14280"},
    {"<HDD_SN_BARCODE>", "SN_BARCODE", "S4UNNF1NA14280"},
    {"<HDD_MFG>", "MFR    ", "Maker"},
    {"<HDD_MODEL>", "MODEL     ", "MZ-250 SSD"},
    {"<HDD_CODE>", "CODE   ", "FW2B6Q"},
    {"<HDD_CAPACITY>", "CAPACITY", "250 GB"},
    {"<HDD_BLOCK>", "BLOCK", "512"},
    {"<HDD_MAXLBA>", "MAXLBA  ", "1D1C5970"},
    {"<HDD_RPM>", "RPM  ", "SSD"},
    {"<HDD_FORM_FACTOR>", "FORM", "2.5\""},
    {"<HDD_DEVICE_TYPE>", "DEVICE TYPE", "SATA SSD"},
    {"<HDD_TYPE>", "TYPE", "1"},
    {"<HDD_GLIST>", "G_LIST", "0"},
    {"<HDD_POWER_HRS>", "HOURS", "1200"},
    {"<HDD_UNCORRECTABLE>", "UNCORECT", "0"},
    {"<HDD_SSD_LIFE>", "SSDLIFE", "98"},
    {"<HDD_WWN>", "WWN          ", "5002538E40A1B2C3"},
    {"<HDD_HEALTH>", "HEALTH", "100"},
    {"<LOCATION1>", "LOC1", "Building A"},
    {"<LOCATION2>", "LOC2", "Row 7"},
    {"<ERASURE_BADLBA>", "BAD_LBA", "N/A"},
    {"<ERASURE_GRADE>", "GRADE", "A"},
    {"<ERASURE_RESULTS>", "STATUS", "PASSED"},
    {"<ERASURE_HASH>", "LOG_HASH", "9F2C41D07B"},
    {"<ERASURE_REASON>", "REASON", "None"},
    {"<ERASURE_DATE>", "DATE      ", "03/08/2017"},
    {"<ERASURE_TIME>", "TIME    ", "17:17:09"},
    {"<ERASURE_DURATION>", "DURATION     ", "00:34:14"},
    {"<ERASURE_DESCRIPTION>", "ERASURE_METHOD", "1x Wrt - NIST Clear"},
    {"<ERASURE_RULE>", "RULE", "Forced"},
    {"<ERASURE_OPERATOR>", "OPERATOR", "operator"},
    {"<ERASURE_TARGETID>", "TARGETID", "TAG77"},
    {"<ERASURE_SOFTWARE>", "VER", "v4.2.1"},
    {"<VERIFY_3RDPARTY>", "3RD PARTY", "Verified"},
    {"<HDD_BLANK>", "       ", ""},
    {"<HDD_SMART_RAW__X>", "SMART_RAW", "0"},
    {"<HDD_SMART_SCORE__X>", "SMART_SCORE", "100"},
    {"<HDD_SMART_VALUE__X>", "SMART_VALUE", "100"},
};

// Holds the system fields, filled from the system record. The samples are preview text only.
const std::vector<ReportField> kSystemFields = {
    {"<SYSTEM_ASSET_ID>", "ASSET_ID", "AS-991"},
    {"<SYSTEM_MFG>", "SYSTEM_MFG     ", "Maker"},
    {"<SYSTEM_MODEL>", "SYSTEM_MODEL", "Notebook 14"},
    {"<SYSTEM_SN>", "SYSTEM_SN ", "5CD1234XYZ"},
    {"<SYSTEM_SN_BARCODE>", "SYSTEM_SN_BARCODE", "5CD1234XYZ"},
    {"<SYSTEM_CHASSIS>", "CHASSIS ", "Laptop"},
    {"<SYSTEM_SKU>", "SYSTEM_SKU ", "NX.ABC"},
    {"<SYSTEM_CPU>", "SYSTEM_CPU ", "Processor 2.4GHz"},
    {"<SYSTEM_MEMORY>", "SYSTEM_MEMORY ", "2 x 4 GB DDR4"},
    {"<SYSTEM_MEMORY_SIZE>", "TOTAL_MEM", "8 GB"},
    {"<SYSTEM_DISPLAY_RESOLUTION>", "RESOLUTION", "1920x1080"},
    {"<SYSTEM_DISPLAY_SIZE>", "DISPLAY_SIZE", "14\""},
    {"<SYSTEM_VIDEO>", "VIDEO ", "Integrated Graphics"},
    {"<SYSTEM_WEBCAM>", "WEBCAM ", "HD Camera"},
    {"<SYSTEM_TOUCHSCREEN>", "TOUCH ", "No"},
    {"<SYSTEM_FINGERPRINT>", "FINGER ", "No"},
    {"<SYSTEM_GPS>", "GPS  ", "No"},
    {"<SYSTEM_MOBILE>", "MOBILE ", "None"},
    {"<SYSTEM_OPTICAL>", "OPTICAL ", "None"},
    {"<SYSTEM_WIFI>", "WIFI   ", "802.11ac"},
    {"<SYSTEM_BLUETOOTH>", "BLUTOOTH", "Yes"},
    {"<SYSTEM_BATTERY>", "BATTERY ", "BAT-45WH"},
    {"<SYSTEM_BATTERY_HEALTH>", "BHEALTH", "92"},
    {"<SYSTEM_BATTERY_GRADE>", "BGRADE", "A"},
    {"<SYSTEM_GRADE>", "SYSGRADE", "B"},
    {"<SYSTEM_FUNCTIONAL_GRADE>", "SYSFUNC", "A"},
    {"<SYSTEM_INSTALLED_OS>", "INSTALLED OS", "Windows 11 Pro"},
};

// Holds the system-test fields. EXTERNAL1 to EXTERNAL5 are the first five entries of the system's
// external test list.
const std::vector<ReportField> kSystemTestFields = {
    {"<SYSTEST_CPU>", "CPUTEST", "Passed"},
    {"<SYSTEST_MEMORY>", "MEMTEST", "Passed"},
    {"<SYSTEST_DISPLAY_COLOR>", "COLOR", "Passed"},
    {"<SYSTEST_DISPLAY_TOUCH>", "TOUCH", "N/A"},
    {"<SYSTEST_KEYBOARD_MOUSE>", "KBOARD", "Passed"},
    {"<SYSTEST_WIFI>", "WIFI  ", "Passed"},
    {"<SYSTEST_CONDITION_GRADE>", "CONDITION", "B"},
    {"<SYSTEST_MDM_ENROLL>", "MDM/ENROLL", "No"},
    {"<SYSTEST_PRICECHECK>", "PRICETEST", "Passed"},
    {"<SYSTEST_PRICECHECK_DETAIL>", "PRICE", "$120.00"},
    {"<SYSTEST_BATT_DRAIN>", "BATTDRAIN", "Passed"},
    {"<SYSTEST_USB>", "USB    ", "Passed"},
    {"<SYSTEST_WEBCAM>", "WEBCAM", "Passed"},
    {"<SYSTEST_MICROPHONE>", "MICROPHONE", "Passed"},
    {"<SYSTEST_AUDIO>", "AUDIO", "Passed"},
    {"<SYSTEST_STORAGE>", "STORAGE", "Passed"},
    {"<SYSTEST_EXTERNAL1>", "EXTERNAL1", "Passed"},
    {"<SYSTEST_EXTERNAL2>", "EXTERNAL2", "Passed"},
    {"<SYSTEST_EXTERNAL3>", "EXTERNAL3", "Passed"},
    {"<SYSTEST_EXTERNAL4>", "EXTERNAL4", "Passed"},
    {"<SYSTEST_EXTERNAL5>", "EXTERNAL5", "Passed"},
};

// Pairs a header placeholder with its preview text. Both members point to string literals, so the
// table owns nothing.
struct Sample {
  const char* placeholder;
  const char* sample;
};

// HeaderPlaceholders returns the placeholders in this table's order. <ERASURE_SOFTWARE> is listed
// here as well as among the device fields.
const Sample kPlaceholderSamples[] = {
    {"<PROMPT>", "Prompted value"},
    {"<USER_FIELD0>", "User Field 0"},
    {"<USER_FIELD1>", "User Field 1"},
    {"<USER_FIELD2>", "User Field 2"},
    {"<USER_FIELD3>", "User Field 3"},
    {"<USER_FIELD4>", "User Field 4"},
    {"<USER_FIELD5>", "User Field 5"},
    {"<DATE>", "03/08/2017"},
    {"<TIME>", "17:17:09"},
    {"<OPERATOR>", "operator"},
    {"<ERASURE_SOFTWARE>", "v4.2.1"},
    {"<ASSET_ID>", "AS-991"},
    {"<SYSTEM SERIAL NUMBER>", "5CD1234XYZ"},
    {"<SYSTEM_CHASSIS_TYPE>", "Laptop"},
    {"<SYSTEM MANUFACTURER>", "Maker"},
    {"<SYSTEM PRODUCT NAME>", "Notebook 14"},
    {"<SYSTEM SKU>", "NX.ABC"},
    {"<SYSTEM VERSION>", "Rev 1"},
    {"<SYSTEM BIOS VERSION>", "1.12.0"},
    {"<SYSTEM BIOS DATE>", "01/05/2024"},
    {"<ORIGINAL PRODUCT KEY>", "XXXXX-XXXXX-XXXXX-XXXXX-XXXXX"},
    {"<PROCESSOR INFORMATION>", "Processor 2.4GHz"},
    {"<UNDERLINE>", "____________________"},
    {"<BLANK>", ""},
};

// "<HDD_SMART_RAW__194>" stands for the table's "<HDD_SMART_RAW__X>".
std::string SmartPattern(const std::string& name) {
  // For "<HDD_SMART_RAW__194>", cut is the index of the last "__", the number is "194", and the
  // result is "<HDD_SMART_RAW__X>". A name lacking the prefix, the "__" or the closing '>' gives
  // empty, so the caller compares the name unchanged.
  size_t cut = name.rfind("__");
  if (cut == std::string::npos || name.rfind("<HDD_SMART_", 0) != 0 || name.back() != '>') return {};
  // size - cut - 3 drops both underscores and the closing bracket, leaving only the digits.
  std::string number = name.substr(cut + 2, name.size() - cut - 3);
  if (number.empty()) return {};
  // A number with any non-digit, such as "19a", is not a SMART pattern.
  for (char c : number) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return {};
  }
  // Everything up to and including the underscores is kept, so RAW, SCORE and VALUE each match
  // their own row.
  return name.substr(0, cut + 2) + "X>";
}

}  // namespace

// Device is the fallback for any group value the switch does not name.
const std::vector<ReportField>& ReportFields(FieldGroup group) {
  switch (group) {
    case FieldGroup::kSystem:
      return kSystemFields;
    case FieldGroup::kSystemTest:
      return kSystemTestFields;
    case FieldGroup::kDevice:
      break;
  }
  return kDeviceFields;
}

// Searches device, then system, then test fields and returns the first row with exactly that name.
// The tables never change, so the returned pointer stays valid.
const ReportField* FindReportField(const std::string& name) {
  const std::string smart = SmartPattern(name);
  const std::string& wanted = smart.empty() ? name : smart;
  for (const auto* fields : {&kDeviceFields, &kSystemFields, &kSystemTestFields}) {
    for (const ReportField& field : *fields) {
      if (wanted == field.name) return &field;
    }
  }
  return nullptr;
}

// Built once from the sample table on first call and then shared by every caller.
const std::vector<std::string>& HeaderPlaceholders() {
  static const std::vector<std::string> kPlaceholders = [] {
    std::vector<std::string> names;
    for (const Sample& s : kPlaceholderSamples) names.push_back(s.placeholder);
    return names;
  }();
  return kPlaceholders;
}

// Searches linearly by exact text. A text that is not a placeholder comes back unchanged, so
// "<FOO>" previews as "<FOO>".
std::string PlaceholderSample(const std::string& placeholder) {
  for (const Sample& s : kPlaceholderSamples) {
    if (placeholder == s.placeholder) return s.sample;
  }
  return placeholder;
}
