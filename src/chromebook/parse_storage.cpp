// The storage device: MMC sysfs files, fdisk capacities, smartctl and nvme outputs.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "chromebook/device_tables.h"
#include "chromebook/parse_rules.h"
#include "chromebook/parse_text.h"
#include "foundation/json_helpers.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "reports/log_scan.h"

namespace {

// These are stop labels for ColonValue. In a one-line smartctl post a value ends where the next of
// these labels begins, so "Device Model: X Serial Number: Y" yields "X". "Sector Size" does not
// match inside "Sector Sizes:", because FindLabel needs blanks and a colon right after the label.
const std::vector<std::string> kSmartctlLabels = {
    "Model Family", "Device Model", "Serial Number", "LU WWN Device Id", "Add. Product Id",
    "Firmware Version", "User Capacity", "Sector Size", "Sector Sizes", "Rotation Rate",
    "Form Factor", "TRIM Command", "Device is", "ATA Version is", "SATA Version is",
    "Local Time is", "SMART support is"};

// The nvme id-ctrl field names, passed as stop labels so that each colon value ends at the next
// field in the glued post.
const std::vector<std::string> kNvmeLabels = {
    "vid", "ssvid", "sn", "mn", "fr", "rab", "ieee", "cmic", "mdts", "cntlid", "ver", "rtd3r",
    "rtd3e", "oaes", "ctratt", "rrls", "cntrltype", "fguid", "crdt1", "oacs", "acl", "aerl",
    "frmw", "lpa", "elpe", "npss", "avscc", "apsta", "wctemp", "cctemp", "mtfa", "hmpre",
    "hmmin", "tnvmcap", "unvmcap"};

// Reads the cleaned text as base-16. strtoul accepts a "0x" prefix, stops at the first non-hex
// character and yields 0 when no digit leads, so "0x15" gives 21.
unsigned HexId(const std::string& text) {
  return static_cast<unsigned>(std::strtoul(CleanValue(text, 32).c_str(), nullptr, 16));
}

// Drops thousands separators before the number is parsed. For example, "256,060,514,304" becomes
// "256060514304".
std::string WithoutCommas(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != ',') out += c;
  }
  return out;
}

// The line of `device` in fdisk's output (the whole text when it is not named there).
void DeviceLine(const std::string& text, const std::string& device, size_t& begin, size_t& end) {
  begin = 0;
  end = text.size();
  size_t at = text.find("Disk /dev/" + device + ":");
  if (at == std::string::npos) return;
  begin = at;
  // The search starts 10 characters on, the length of "Disk /dev/", so the device's own header is
  // not found again.
  size_t next = text.find("Disk /dev/", at + 10);
  if (next != std::string::npos) end = next;
}

// Within the device's span, the text between the first "GiB" (or, failing that, "TiB") and the
// following "bytes" holds the byte count, read from its first digit. For example, "58.24 GiB,
// 62537072640 bytes" gives 62537072640 / 10^9 = "62 GB". Empty when the unit, "bytes" or a digit
// is missing.
std::string CapacityFromFdisk(const std::string& text, const std::string& device) {
  size_t begin, end;
  DeviceLine(text, device, begin, end);
  std::string line = text.substr(begin, end - begin);
  size_t unit = line.find("GiB");
  bool tera = false;
  if (unit == std::string::npos) {
    unit = line.find("TiB");
    tera = unit != std::string::npos;
  }
  if (unit == std::string::npos) return std::string();
  size_t bytes_at = line.find("bytes", unit);
  if (bytes_at == std::string::npos) return std::string();
  std::string number = line.substr(unit + 3, bytes_at - unit - 3);
  size_t digit = number.find_first_of("0123456789");
  if (digit == std::string::npos) return std::string();
  int64_t bytes = ParseInt64(number.substr(digit));
  if (tera) return FormatText("%d TB", static_cast<int>(bytes / 1000000000000LL));
  return FormatText("%d GB", static_cast<int>(bytes / 1000000000LL));
}

// The label is searched only inside the device's span. Logical size is ParseInt of the whole
// value, and physical size is ParseInt of the text after '/'. Without a slash, physical equals
// logical.
void SectorSizesFromFdisk(DeviceRecord& r, const std::string& text) {
  size_t begin, end;
  DeviceLine(text, r.storage_device, begin, end);
  std::string value = ColonValue(text, "Sector size (logical/physical)", 64, {}, "", begin, end);
  if (value.empty()) return;
  r.storage_logical_sector = FormatText("%d", ParseInt(value));
  size_t slash = value.find('/');
  r.storage_physical_sector =
      slash == std::string::npos ? r.storage_logical_sector : FormatText("%d", ParseInt(value.substr(slash + 1)));
}

// smartctl -A with the hex format: rows start with "0x<id> <name>"; glued rows split there.
std::vector<size_t> SmartRowStarts(const std::string& text) {
  std::vector<size_t> rows;
  for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 1)) {
    if (at + 5 >= text.size()) break;
    if (HexDigitValue(text[at + 2]) < 0 || HexDigitValue(text[at + 3]) < 0 || text[at + 4] != ' ') continue;
    size_t name = text.find_first_not_of(' ', at + 4);
    if (name == std::string::npos || !std::isalpha(static_cast<unsigned char>(text[name]))) continue;
    rows.push_back(at);
  }
  return rows;
}

// The raw column is read as hex when it starts with "0x", else as decimal. strtoull stops at the
// first character that is not a digit of that base.
uint64_t RawValue(const std::string& raw) {
  return std::strtoull(raw.c_str(), nullptr, raw.rfind("0x", 0) == 0 ? 16 : 10);
}

// Every storage serial in this file is set through here, so each passes the serial check.
void SetStorageSerial(DeviceRecord& r, const std::string& serial) {
  r.storage_serial = serial;
  CheckStorageSerial(r);
}

}  // namespace

void CheckStorageSerial(DeviceRecord& r) {
  const std::string& s = r.storage_serial;
  if (s.size() < 7 || Has(s, "0123") || Has(s, "1234")) {
    // For example, a serial of "12345678" holds "1234", so with system serial "ABC" it becomes
    // "SN_ABC". The result is cut to 32 characters.
    r.storage_serial = ("SN_" + r.serial_number).substr(0, 32);
  }
}

// The device name comes from the slot status, not the posted text. All three names are checked in
// order, so the last one found wins, and finding none leaves storage_device unchanged.
std::string ParseMmcBlock(Slot& slot, int, const std::string&, const RunContext&, std::string&) {
  for (const char* device : {"mmcblk0", "mmcblk1", "mmcblk2"}) {
    if (Has(slot.status, (std::string("(") + device + ")").c_str())) slot.record.storage_device = device;
  }
  return std::string();
}

std::string ParseFdisk(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  // With no device chosen by an earlier post, nvme0n1 is assumed.
  if (r.storage_device.empty()) r.storage_device = "nvme0n1";
  std::string capacity = CapacityFromFdisk(text, r.storage_device);
  if (!capacity.empty()) r.storage_capacity = capacity;
  SectorSizesFromFdisk(r, text);
  return std::string();
}

// The slot status names which sysfs field this post holds; a status naming none changes nothing.
// For the serial, the hex value is reprinted in upper-case hex without leading zeros. For example,
// "0x00a1b2c3" becomes "A1B2C3", which has six characters and so is replaced by "SN_<system
// serial>".
std::string ParseMmcField(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  const std::string& status = slot.status;
  if (Has(status, "(mmc:MFG)")) {
    r.storage_kind = "MMC";
    r.mmc_manufacturer_id = CleanValue(text, 16);
    r.storage_manufacturer = MmcVendorName(HexId(text));
  } else if (Has(status, "(mmc:MODEL)")) {
    r.storage_model = CleanValue(text, 64);
  } else if (Has(status, "(mmc:SN)")) {
    SetStorageSerial(r, FormatText("%X", HexId(text)));
  } else if (Has(status, "(mmc:Capacity)")) {
    std::string capacity = CapacityFromFdisk(text, r.storage_device);
    if (!capacity.empty()) r.storage_capacity = capacity;
    SectorSizesFromFdisk(r, text);
  } else if (Has(status, "(mmc:OEM)")) {
    r.mmc_oem_id = MmcVendorName(HexId(text));
  } else if (Has(status, "(mmc:DATE)")) {
    r.mmc_date = CleanValue(text, 16);
  }
  return std::string();
}

// Sets device sda and kind SATA, and upgrades the kind to SSD when the rotation rate reads "Solid
// State". The model's first word becomes the manufacturer and the rest the model, except that a
// model containing "samsung" in any case is kept whole. A model with no blank leaves the
// manufacturer unchanged.
std::string ParseSataIdentify(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  r.storage_device = "sda";
  r.storage_kind = "SATA";
  std::string model = ColonValue(text, "Device Model", 64, kSmartctlLabels);
  size_t blank = model.find(' ');
  if (blank == std::string::npos) {
    r.storage_model = model;
  } else {
    r.storage_manufacturer = model.substr(0, blank);
    r.storage_model = Has(LowerCase(model).c_str(), "samsung") ? model : model.substr(blank + 1);
  }
  r.storage_firmware = ColonValue(text, "Firmware Version", 32, kSmartctlLabels);
  std::string capacity = ColonValue(text, "User Capacity", 64, kSmartctlLabels);
  // Only the bracketed part is kept, so "128,035,676,160 bytes [128 GB]" gives "128 GB". Without
  // both brackets, the earlier capacity stays.
  size_t open = capacity.find('['), close = capacity.find(']');
  if (open != std::string::npos && close != std::string::npos && close > open) {
    r.storage_capacity = capacity.substr(open + 1, close - open - 1);
  }
  std::string sectors = ColonValue(text, "Sector Sizes", 64, kSmartctlLabels);
  if (sectors.empty()) sectors = ColonValue(text, "Sector Size", 64, kSmartctlLabels);
  // The logical size is ParseInt of the whole value; the physical size is ParseInt of the text
  // after the comma, or equals the logical size when there is no comma.
  if (!sectors.empty()) {
    r.storage_logical_sector = FormatText("%d", ParseInt(sectors));
    size_t comma = sectors.find(',');
    r.storage_physical_sector =
        comma == std::string::npos ? r.storage_logical_sector : FormatText("%d", ParseInt(sectors.substr(comma + 1)));
  }
  if (Has(ColonValue(text, "Rotation Rate", 64, kSmartctlLabels), "Solid State")) r.storage_kind = "SSD";
  SetStorageSerial(r, ColonValue(text, "Serial Number", 32, kSmartctlLabels));
  return std::string();
}

// Rebuilds smartctl's glued table one row per line: the "ID#" header text up to the first row,
// then each cleaned row, stored cut to 2048 characters. Word 0 of each row is its id and word 9
// its raw value. For id 0xbe the temperature is 100 minus word 3, so a word 3 of 66 gives "34 °C".
std::string ParseSataSmart(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  std::vector<size_t> rows = SmartRowStarts(text);
  // When no row is found, nothing is stored, not even the header.
  if (rows.empty()) return std::string();
  size_t header = text.find("ID#");
  std::string table = header == std::string::npos ? std::string() : text.substr(header, rows[0] - header) + "\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    size_t end = i + 1 < rows.size() ? rows[i + 1] : text.size();
    std::string row = CleanValue(text.substr(rows[i], end - rows[i]), 256);
    table += row + "\n";
    unsigned id = HexId(WordAt(row, 0));
    uint64_t raw = RawValue(WordAt(row, 9));
    if (id == 0x09) r.storage_power_on_hours = static_cast<int>(raw);
    if (id == 0x05) r.storage_reallocated = FormatText("%llu", static_cast<unsigned long long>(raw));
    if (id == 0xbe) r.storage_temperature = FormatText("%d \xC2\xB0" "C", 100 - ParseInt(WordAt(row, 3)));
  }
  r.storage_smart_text = table.substr(0, 2048);
  return std::string();
}

// Sets device nvme0n1 and kind NVMe. A model with a blank gives its first word, passed through
// SetCase, as the manufacturer. A model without a blank takes the manufacturer from the "vid" id
// instead.
std::string ParseNvmeIdentify(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  r.storage_device = "nvme0n1";
  r.storage_kind = "NVMe";
  std::string model = ColonValue(text, "mn", 64, kNvmeLabels);
  size_t blank = model.find(' ');
  if (blank == std::string::npos) {
    r.storage_manufacturer = NvmeVendorName(HexId(ColonValue(text, "vid", 16, kNvmeLabels)));
    r.storage_model = model;
  } else {
    r.storage_manufacturer = model.substr(0, blank);
    SetCase(r.storage_manufacturer, 2);
    r.storage_model = TrimBlanks(model.substr(blank + 1));
  }
  r.storage_firmware = ColonValue(text, "fr", 32, kNvmeLabels);
  int64_t bytes = ParseInt64(WithoutCommas(ColonValue(text, "tnvmcap", 32, kNvmeLabels)));
  // For example, tnvmcap "256,060,514,304" gives 256 GB. A count of 0 or less keeps the earlier
  // capacity.
  if (bytes > 0) r.storage_capacity = FormatText("%d GB", static_cast<int>(bytes / 1000000000LL));
  SetStorageSerial(r, ColonValue(text, "sn", 32, kNvmeLabels));
  return std::string();
}

// Reads the nvme smart log fields from JSON. Spare, threshold and percent used are overwritten
// even when absent. The temperature is the field times 0.125, so 256 gives "32.0 °C".
std::string ParseNvmeSmart(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  auto value = [&](const char* name) {
    std::string out;
    JSON_GetValue(text, name, out, 64);
    return out;
  };
  r.storage_available_spare = value("avail_spare");
  r.storage_spare_threshold = value("spare_thresh");
  r.storage_percent_used = value("percent_used");
  r.storage_power_on_hours = ParseInt(value("power_on_hours"));
  r.storage_media_errors = ParseInt(value("media_errors"));
  std::string temperature = value("temperature");
  if (!temperature.empty()) {
    r.storage_temperature = FormatText("%2.1lf \xC2\xB0" "C", ParseDouble(temperature) * 0.125);
  }
  // Makes the JSON readable as lines: the last '}' is removed, commas become line breaks and
  // quotes become blanks. For example, {"a":1,"b":2} becomes "{ a :1", then " b :2". The result is
  // cut to 2048 characters.
  std::string smart = text;
  size_t last = smart.rfind('}');
  if (last != std::string::npos) smart.erase(last, 1);
  for (char& c : smart) {
    if (c == ',') c = '\n';
    if (c == '"') c = ' ';
  }
  r.storage_smart_text = smart.substr(0, 2048);
  return std::string();
}
