// The inventory of the system-information document: report info, processing information,
// the system's identity, pricing, condition and pictures, then devices and drives.
#include <algorithm>
#include <cstdlib>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "foundation/version.h"
#include "reports/export_parts.h"

namespace {

// Maps one ERP template line to its field value. "<BLANK>" gives an empty value. Any text
// containing "<PROMPT" gives just its prompt name, so "<PROMPT:Lot>" becomes "Lot". Other text
// goes through the options' fill_placeholder callback when one is set, and is copied as it stands
// when none is.
std::string TemplateLineValue(const std::string& text, const ExportOptions& options) {
  if (text == "<BLANK>") return std::string();
  if (text.find("<PROMPT") != std::string::npos) return PromptName(text);
  return options.fill_placeholder ? options.fill_placeholder(text) : text;
}

// With `own` set, the group reports this server's product and version and the export moment.
// Otherwise it repeats the product, version, date and time stored in the record `s`. Only the
// ERP-template selector appends the template lines.
void ReportInfo(ExportWriter& w, const report_system_struct& s, bool own, int selector, const ExportOptions& options) {
  w.GroupStart("Report Info");
  if (own) {
    std::string date = options.date, time = options.time;
    // The clock is asked only when the options lack the date or the time. Both strings are then
    // passed to GetDateTimeText.
    if (date.empty() || time.empty()) GetDateTimeText(time, date);
    w.Field("Product", "ZPX Benchlink Server");
    w.Field("Version", ExportVersionText());
    w.Field("Date", date);
    w.Field("Time", time);
  } else {
    w.Field("Product", s.product);
    w.Field("Version", s.version);
    w.Field("Date", s.date);
    w.Field("Time", s.time);
  }
  if (selector == kSelectorErpTemplate) {
    // Template lines are written in their stored order, and each caption becomes a field name.
    for (const auto& [caption, text] : options.erp_template) w.Field(caption, TemplateLineValue(text, options));
  }
  w.GroupEnd("Report Info");
}

void ProcessingInformation(ExportWriter& w, const report_system_struct& s) {
  w.GroupStart("Processing_Information");
  w.Field("SystemName", s.system_name);
  w.Field("Location1", s.location1);
  w.Field("Location2", s.location2);
  w.Field("Operator", s.operator_name);
  // The count comes before the triples, so a reader knows how many to expect. Indices start at 0:
  // two fields give UserField0_* and UserField1_*.
  w.Field("UserFieldCount", FormatText("%d", static_cast<int>(s.user_fields.size())));
  for (size_t i = 0; i < s.user_fields.size(); ++i) {
    const UserField& f = s.user_fields[i];
    int n = static_cast<int>(i);
    // The type is printed in hexadecimal, so a type of 10 appears as "0xa".
    w.Field(FormatText("UserField%d_Type", n), FormatText("0x%x", f.type));
    w.Field(FormatText("UserField%d_Name", n), PromptName(f.name));
    w.Field(FormatText("UserField%d", n), f.value);
  }
  w.GroupEnd("Processing_Information");
}

void SystemInformation(ExportWriter& w, const report_system_struct& s, const std::string& note) {
  w.GroupStart("System Information", note);
  w.Field("Asset Identifier", s.asset_id);
  w.Field("System Serial Number", s.serial_number);
  w.Field("System Chassis Type", s.chassis_type);
  w.Field("System FallbackChassis Type", s.fallback_chassis_type);
  w.Field("System Manufacturer", s.manufacturer);
  w.Field("System ProductName", s.product_name);
  w.Field("System Description", s.description);
  w.Field("System SKU", s.sku);
  w.Field("System UUID", s.uuid);
  w.Field("System Version", s.version_text);
  w.Field("System Memory", s.memory);
  w.Field("System Memory Details", s.memory_details);
  w.Field("Processor", s.processor);
  // The capacity is computed from the drive list rather than read from a stored field.
  w.Field("Storage Capacity", SystemStorageCapacity(s));
  w.Field("Computrace", s.computrace);
  w.Field("MdmAutopilot", s.mdm_autopilot);
  w.Field("MAC Address", s.mac_address);
  w.Field("Display Resolution", s.display_resolution);
  w.Field("Display Size", s.display_size);
  w.Field("Display Aspect", s.display_aspect);
  w.Field("Display Aspect Name", s.display_aspect_name);
  w.Field("Display Color", s.display_color);
  w.Field("Display Refresh", s.display_refresh);
  w.Field("Video", s.video);
  w.Field("Keyboard", s.keyboard);
  w.Field("Webcam", s.webcam);
  w.Field("Mobile Data", s.mobile_data);
  w.Field("WiFi", s.wifi);
  w.Field("Optical", s.optical);
  w.Field("Bluetooth", YesNo(s.bluetooth));
  w.Field("Fingerprint", YesNo(s.fingerprint));
  w.Field("Touchscreen", YesNo(s.touchscreen));
  w.Field("GPS Navigation", YesNo(s.gps));
  w.Field("Original Operating System", s.original_os);
  w.Field("Original Product ID", s.original_product_id);
  w.Field("Original Product Key", s.original_product_key);
  w.Field("Original Organization", s.original_organization);
  w.Field("Original User", s.original_user);
  // The three image fields appear only when an image file is recorded. The Imaging test block uses
  // the same condition.
  if (!s.image_file.empty()) {
    w.Field("Image OS", s.image);
    w.Field("Image File", s.image_file);
    w.Field("Image Script", s.image_script);
  }
  // A width of 25 makes the name column narrower than the default 32 in text style.
  w.Field("Functional Grade", s.testing.functional_grade, 25);
  w.Field("Cosmetic Grade", s.testing.cosmetic_grade, 25);
  w.GroupEnd("System Information");
}

}  // namespace

void WritePricing(ExportWriter& w, const char* group, double high, double low, double average, double auction) {
  w.GroupStart(group);
  // "%lf" prints six decimals, so 12.5 appears as "12.500000".
  w.Field("Price High", FormatText("%lf", high));
  w.Field("Price Low", FormatText("%lf", low));
  w.Field("Price Average", FormatText("%lf", average));
  w.Field("Price Auction", FormatText("%lf", auction));
  w.GroupEnd(group);
}

void WriteCondition(ExportWriter& w, const TestingStatus& t) {
  w.GroupStart("System Condition");
  w.Field("Grade", t.cosmetic_grade, 25);
  for (const ConditionEntry& e : t.condition) {
    // Unanswered entries, those with an empty value, are skipped. The width is at least 25 and
    // grows to the name's length, because text style cuts names at the width. A 30-character name
    // therefore gets width 30 and stays whole.
    if (!e.value.empty()) w.Field(e.name, e.value, std::max<int>(25, static_cast<int>(e.name.size())));
  }
  w.GroupEnd("System Condition");
}

void WritePictures(ExportWriter& w, const TestingStatus& t) {
  w.GroupStart("Pictures");
  // Numbering starts at 1, so three pictures give Picture_1 to Picture_3.
  for (size_t i = 0; i < t.pictures.size(); ++i) w.Field(FormatText("Picture_%d", static_cast<int>(i) + 1), t.pictures[i]);
  w.GroupEnd("Pictures");
}

std::string ExportVersionText() {
  return FormatText("%d.%d.%d%s", kVersionMajor, kVersionMinor, kVersionBuild, kVersionSuffix);
}

std::string SystemStorageCapacity(const report_system_struct& s) {
  uint64_t bytes = 0;
  for (const report_device_struct* d : s.devices) {
    // max_lba is the last block's address, so a drive holds max_lba + 1 blocks. A max_lba of 0
    // counts as no blocks at all.
    uint64_t blocks = d->max_lba == 0 ? 0 : d->max_lba + 1;
    // block_size is stored as text, and text without leading digits counts as 0. Example: "512"
    // with max_lba 1953525167 gives 1953525168 blocks, which is 1000204886016 bytes.
    bytes += static_cast<uint64_t>(std::strtoull(d->block_size.c_str(), nullptr, 10)) * blocks;
  }
  return FormatCapacity(bytes);
}

std::string PromptName(const std::string& prompt) {
  if (prompt.find("<PROMPT") == std::string::npos && prompt.find("<FILE") == std::string::npos) return prompt;
  size_t colon = prompt.find(':');
  if (colon == std::string::npos) return prompt;
  size_t close = prompt.find('>', colon);
  // Trace: "<PROMPT:Lot number>" has its colon at 7 and the following ">" at the end, which gives
  // "Lot number". With no ">" after the colon, the name runs to the end of the text. Text without
  // a colon is returned unchanged.
  return prompt.substr(colon + 1, close == std::string::npos ? std::string::npos : close - colon - 1);
}

void WriteInventory(ExportWriter& w, const report_system_struct& s, bool own, const std::string& note, int selector,
                    const ExportOptions& options) {
  // HTML output wraps the whole inventory in one font element, closed at the end.
  if (w.html()) w.Raw("  <font size=\"3\">\n");
  ReportInfo(w, s, own, selector, options);
  ProcessingInformation(w, s);
  SystemInformation(w, s, note);
  if (options.system_pricing) {
    WritePricing(w, "System Pricing", s.price_high, s.price_low, s.price_average, s.price_auction);
    WritePricing(w, "Motherboard Pricing", s.mb_price_high, s.mb_price_low, s.mb_price_average, s.mb_price_auction);
  }
  // The condition group is left out of HTML output.
  if (!w.html()) WriteCondition(w, s.testing);
  if (!s.testing.pictures.empty()) WritePictures(w, s.testing);
  WriteDevices(w, s);
  // ERP-template documents carry no drive entries.
  if (selector != kSelectorErpTemplate) WriteDrives(w, s, options);
  if (w.html()) w.Raw("  </font><br><br>\n");
}
