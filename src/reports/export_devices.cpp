// The device entries and drives of the inventory, kept in the XML form in every style.
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "reports/component_types.h"
#include "reports/export_parts.h"
#include "reports/log_scan.h"

namespace {

// Types unknown to the component type table are written as "Uncategorized".
std::string ElementName(int code) {
  const ComponentType* type = FindComponentType(code);
  return type == nullptr ? std::string("Uncategorized") : type->element_name;
}

// One entry per component, with quantity as a Qty field. This differs from the components export,
// which repeats the item once per unit.
void ProcessorOrMemory(ExportWriter& w, const Component& c) {
  std::string tag = ElementName(c.type);
  w.EntryStart(tag);
  w.EntryField("Qty", FormatText("%d", c.quantity));
  WriteComponentFields(w, c);
  w.EntryEnd(tag);
}

void BatteryEntry(ExportWriter& w, const Battery& b) {
  w.EntryStart("Battery");
  WriteBatteryFields(w, b);
  w.EntryField("DischargeResult", b.discharge_result);
  w.EntryField("DischargePercent", b.discharge_percent);
  w.EntryField("DischargeTime", b.discharge_time);
  w.EntryEnd("Battery");
}

// Codes 3–8 are tagged "Optical"; every other type is tagged "Component", with its element name as
// Type.
void OtherEntry(ExportWriter& w, const Component& c) {
  std::string tag = c.type >= 3 && c.type <= 8 ? "Optical" : "Component";
  w.EntryStart(tag);
  w.EntryField("Type", ElementName(c.type));
  w.EntryField("Manufacturer", c.manufacturer);
  w.EntryField("Model", c.model);
  w.EntryField("Description", c.description);
  w.EntryEnd(tag);
}

// A plan written as "E] text" keeps only its text.
std::string PlanText(const std::string& plan) {
  // Only the second character is checked, so any leading character before ']' is dropped along
  // with the bracket and surrounding whitespace.
  if (plan.size() >= 2 && plan[1] == ']') return TrimWhiteSpace(plan.substr(2));
  return plan;
}

// Words of form_factor are positional: 0 is the form factor and 1 the interface, so word 2 is the
// type. Hardware types 9 and 10 override it.
std::string DriveType(const report_device_struct& d) {
  if (d.hw_type == 9) return "Switch";
  if (d.hw_type == 10) return "Monitor";
  return WordAt(d.form_factor, 2);
}

void SwitchGroup(ExportWriter& w, const report_device_struct& d) {
  w.Raw("\n");
  w.EntryGroupStart("Switch");
  w.EntryField("AssetTag", d.asset_tag);
  w.EntryField("ServiceTag", d.service_tag);
  w.EntryField("PortConfig", d.port_config);
  w.EntryField("VersionID", d.version_id);
  w.EntryField("CLEI_Code_Number", d.clei_code);
  w.EntryField("Model_Revision_Number", d.model_revision);
  w.EntryField("Boot_Version", d.boot_version);
  w.EntryField("Hardware_Version", d.hardware_version);
  w.EntryField("ROM_Version", d.rom_version);
  w.EntryField("Motherboard_Assembly_Number", d.mb_assembly);
  w.EntryField("Motherboard_Serial_Number", d.mb_serial);
  w.EntryField("Motherboard_Revision_Number", d.mb_revision);
  w.EntryField("SFP_Module_Serial_Number", d.sfp_serial);
  w.EntryField("SFP_Module_Assembly_PN", d.sfp_pn);
  w.EntryField("SFP Module Revision Number", d.sfp_revision);
  w.EntryField("Top_Assembly_Part_Number", d.top_assembly_pn);
  w.EntryField("Top_Assembly_Revision", d.top_assembly_rev);
  w.EntryField("Hardware_Board_Revision", d.hw_board_rev);
  // Supply groups are numbered from 1, after a count field; Watts is always written as "unknown".
  w.EntryField("PowerSupply_Qty", FormatText("%d", static_cast<int>(d.power_supplies.size())));
  for (size_t i = 0; i < d.power_supplies.size(); ++i) {
    std::string group = FormatText("PowerSupply_%d", static_cast<int>(i) + 1);
    w.EntryGroupStart(group);
    w.EntryField("SN", d.power_supplies[i].serial);
    w.EntryField("PN", d.power_supplies[i].part);
    w.EntryField("Watts", "unknown");
    w.EntryGroupEnd(group);
  }
  w.EntryGroupEnd("Switch");
}

}  // namespace

// Fields are reused by type. For processors (type 1), cores and form_factor become Cores and
// Generation. For all other types, cores is written as ErrorCorrection and form_factor as
// FormFactor.
void WriteComponentFields(ExportWriter& w, const Component& c) {
  w.EntryField("Manufacturer", c.manufacturer);
  w.EntryField("Model", c.model);
  w.EntryField("SerialNumber", c.serial);
  w.EntryField("Speed", c.speed);
  if (c.type == 1) {
    w.EntryField("Cores", c.cores);
    w.EntryField("Type", c.type_text);
    w.EntryField("Generation", c.form_factor);
  } else {
    w.EntryField("Size", c.size);
    w.EntryField("Type", c.type_text);
    w.EntryField("FormFactor", c.form_factor);
    w.EntryField("ErrorCorrection", c.cores);
  }
}

void WriteBatteryFields(ExportWriter& w, const Battery& b) {
  w.EntryField("Manufacturer", b.manufacturer);
  w.EntryField("Model", b.model);
  w.EntryField("SerialNumber", b.serial);
  w.EntryField("Chemistry", b.chemistry);
  w.EntryField("BuildDate", b.build_date);
  w.EntryField("Capacity", FormatText("%d", b.capacity));
  w.EntryField("MaxCharge", FormatText("%d", b.max_charge));
  w.EntryField("Health", FormatText("%d", b.health));
  w.EntryField("Grade", b.grade);
}

std::string ErasureDurationText(double hours) {
  // Hours are rounded to whole minutes before splitting. For example, 1.5 gives 90 and "01:30",
  // and 0.9999 gives 60 and "01:00". Above 99 hours the hour part simply grows wider.
  int minutes = static_cast<int>(hours * 60 + 0.5);
  return FormatText("%02d:%02d", minutes / 60, minutes % 60);
}

void WriteDevices(ExportWriter& w, const report_system_struct& s) {
  w.GroupStart("Devices");
  size_t battery = 0;
  for (const Component& c : s.components) {
    // Types outside 1–39, and type 18, are left out of the device list.
    if (c.type < 1 || c.type > 39 || c.type == 18) continue;
    if (c.type == 1 || c.type == 2) {
      ProcessorOrMemory(w, c);
    } else if (c.type == 29) {
      // Type-29 components take battery records in order, one each. A type-29 component beyond the
      // last battery writes nothing, and batteries beyond the last type-29 component are never
      // written.
      if (battery < s.batteries.size()) BatteryEntry(w, s.batteries[battery++]);
    } else {
      OtherEntry(w, c);
    }
  }
  w.GroupEnd("Devices");
}

// `all` selects the full inventory set; the components export passes false for the shorter set.
// Field order also differs between the two: Rule comes before ErasurePlan only in the full set.
void WriteDriveFields(ExportWriter& w, const report_device_struct& d, bool all) {
  w.EntryField("SerialNumber", d.serial);
  w.EntryField("SerialNumber_Alt", d.serial_alt);
  w.EntryField("Location1", d.location1);
  w.EntryField("Location2", d.location2);
  w.EntryField("Manufacturer", d.manufacturer);
  w.EntryField("Model", d.model);
  w.EntryField("Code", d.firmware);
  w.EntryField("DeviceType", d.device_type);
  w.EntryField("Size", d.capacity);
  // Max LBA is written as uppercase hex without a prefix, so 1000 becomes "3E8".
  w.EntryField("MaxLBA", FormatText("%llX", static_cast<unsigned long long>(d.max_lba)));
  w.EntryField("BlockSize", d.block_size);
  if (all) w.EntryField("FormFactor", WordAt(d.form_factor, 0));
  w.EntryField("Interface", WordAt(d.form_factor, 1));
  if (all) {
    w.EntryField("Type", DriveType(d));
    for (int i = 0; i < 4; ++i) w.EntryField(FormatText("Flex%d", i + 1), d.flex[i]);
  }
  w.EntryField("HealthScore", d.health_score);
  if (all) w.EntryField("Grade", d.grade);
  w.EntryField("ReallocatedSectors", d.glist_end);
  w.EntryField("PowerOnHours", FormatText("%lld", static_cast<long long>(d.power_on_hours)));
  if (all) {
    w.EntryField("SSD_Lfe", FormatText("%d", d.ssd_life));
    w.EntryField("UncorrectableSectors", FormatText("%d", d.uncorrectable));
  }
  w.EntryField("ErasureDate", d.end_date);
  w.EntryField("ErasureTime", d.end_time);
  w.EntryField("ErasureDuration", ErasureDurationText(d.duration_hours));
  w.EntryField("ErasureMethod", d.method);
  if (all) {
    w.EntryField("Rule", d.rule);
    w.EntryField("ErasurePlan", PlanText(d.erasure_plan));
  } else {
    w.EntryField("ErasurePlan", PlanText(d.erasure_plan));
    w.EntryField("Rule", d.rule);
  }
  w.EntryField("Note", d.short_reason);
  w.EntryField("ErasureResults", d.result_text);
  w.EntryField("ThirdPartyVerify", d.external_status);
  w.EntryField("Certified", d.certified ? "TRUE" : "FALSE");
  w.EntryField("LogHash", d.stored_hash);
  // The switch details follow only in the full set and only for hardware type 9.
  if (all && d.hw_type == 9) SwitchGroup(w, d);
}

void WriteDrives(ExportWriter& w, const report_system_struct& s, const ExportOptions& options) {
  // The count is written raw with an eight-space indent, before any Storage entries.
  w.Raw(FormatText("        <StorageCount>%d</StorageCount>\n", static_cast<int>(s.devices.size())));
  for (const report_device_struct* d : s.devices) {
    w.EntryStart("Storage");
    WriteDriveFields(w, *d, true);
    w.Raw("\n");
    for (size_t i = 0; i < d->user_fields.size(); ++i) {
      w.EntryField(FormatText("UserField%d", static_cast<int>(i)), d->user_fields[i].value);
    }
    if (options.drive_pricing) {
      // "%lf" prints six decimals, so a zero price appears as "0.000000".
      w.EntryField("Price High", FormatText("%lf", d->price_high));
      w.EntryField("Price Low", FormatText("%lf", d->price_low));
      w.EntryField("Price Average", FormatText("%lf", d->price_average));
      w.EntryField("Price Auction", FormatText("%lf", d->price_auction));
    }
    w.EntryEnd("Storage");
  }
}
