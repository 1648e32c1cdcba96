// The processor, BIOS, memory, screen and temperature of the device.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "chromebook/device_tables.h"
#include "chromebook/parse_rules.h"
#include "chromebook/parse_text.h"
#include "foundation/log.h"
#include "reports/log_scan.h"

namespace {

// The /proc/cpuinfo labels of the x86 and ARM kernels, given to every CpuValue lookup.
const std::vector<std::string> kCpuLabels = {
    "processor", "vendor_id", "cpu family", "model", "model name", "stepping", "microcode",
    "cpu MHz", "cache size", "physical id", "siblings", "core id", "cpu cores", "apicid",
    "initial apicid", "fpu", "fpu_exception", "cpuid level", "wp", "flags", "vmx flags", "bugs",
    "bogomips", "BogoMIPS", "clflush size", "cache_alignment", "address sizes",
    "power management", "Features", "CPU implementer", "CPU architecture", "CPU variant",
    "CPU part", "CPU revision", "Hardware", "Revision", "Serial"};

std::string CpuValue(const std::string& block, const char* label, size_t capacity = 32) {
  return ColonValue(block, label, capacity, kCpuLabels);
}

// For ARM the speed is given as BogoMIPS. When there is no model name, the architecture number
// becomes one, for example 8 gives "ARMv8 processor".
void ParseArm(DeviceRecord& r, const std::string& block) {
  r.cpu_vendor = "ARM";
  r.cpu_model_name = ColonValue(block, "model name", 128, {"BogoMIPS"});
  std::string bogomips = CpuValue(block, "BogoMIPS");
  r.cpu_speed = bogomips.empty() ? "Unknown" : bogomips + " BogoMIPS";
  if (r.cpu_model_name.empty()) {
    r.cpu_model_name = FormatText("ARMv%d processor", ParseInt(CpuValue(block, "CPU architecture")));
  }
}

void ParseX86(DeviceRecord& r, const std::string& block) {
  r.cpu_vendor = CpuValue(block, "vendor_id");
  // The vendor string is reduced to "Intel" or "AMD" when it contains those letters, for example
  // "GenuineIntel" becomes "Intel".
  if (Has(r.cpu_vendor, "Intel")) r.cpu_vendor = "Intel";
  if (Has(r.cpu_vendor, "AMD")) r.cpu_vendor = "AMD";
  r.cpu_family = CpuValue(block, "cpu family");
  r.cpu_model = CpuValue(block, "model");
  r.cpu_model_name = CpuValue(block, "model name", 128);
  r.cpu_stepping = CpuValue(block, "stepping");
  r.cpu_cache_size = CpuValue(block, "cache size");
  r.cpu_cores = CpuValue(block, "cpu cores");
  r.cpu_siblings = CpuValue(block, "siblings");
  // "Intel(R) ... @ 2.40GHz" yields the speed "2.40GHz". Without '@', a cpu MHz of "1800.000"
  // yields "1.80GHz".
  size_t at = r.cpu_model_name.find('@');
  if (at != std::string::npos) {
    r.cpu_speed = CleanValue(r.cpu_model_name.substr(at + 1), 32);
  } else {
    r.cpu_speed = FormatText("%2.2lfGHz", ParseDouble(CpuValue(block, "cpu MHz")) / 1000.0);
  }
}

// "8 GB" gives 8192, "4096 MB" gives 4096, and a size with neither unit gives 0.
int SizeInMb(const std::string& size) {
  int n = ParseInt(size);
  if (Has(size, "GB")) return n * 1024;
  if (Has(size, "MB")) return n;
  return 0;
}

bool KnownLocator(const DeviceRecord& r, const std::string& locator) {
  for (const MemoryModule& m : r.memory_modules) {
    if (m.locator == locator) return true;
  }
  return false;
}

void AddModule(DeviceRecord& r, MemoryModule m) {
  // A module without a locator, or one whose locator is already recorded, is dropped, so later
  // dmidecode or mosys posts add no duplicates. An empty or "Unknown" maker is looked up from the
  // part number.
  if (m.locator.empty() || KnownLocator(r, m.locator)) return;
  if (m.manufacturer.empty() || m.manufacturer == "Unknown") {
    std::string maker = MemoryMakerByPart(m.part_number);
    if (!maker.empty()) m.manufacturer = maker;
  }
  r.memory_modules.push_back(m);
}

void ParseDmidecodeModules(DeviceRecord& r, const std::string& text) {
  const std::string kMarker = "Memory Device";
  // Each "Memory Device" section runs to the next one, and every lookup is bounded to that span.
  // Empty sockets reporting "No Module" are skipped.
  for (size_t at = text.find(kMarker); at != std::string::npos;) {
    size_t next = text.find(kMarker, at + kMarker.size());
    size_t end = next == std::string::npos ? text.size() : next;
    MemoryModule m;
    m.size = ColonValue(text, "Size", 32, {}, "", at, end);
    if (!Has(m.size, "No Module")) {
      m.locator = ColonValue(text, "Locator", 64, {}, "", at, end);
      m.type = ColonValue(text, "Type", 32, {}, "", at, end);
      m.speed = ColonValue(text, "Speed", 32, {}, "", at, end);
      m.part_number = ColonValue(text, "Part Number", 64, {}, "", at, end);
      m.manufacturer = ColonValue(text, "Manufacturer", 64, {}, "", at, end);
      m.size_mb = SizeInMb(m.size);
      AddModule(r, m);
    }
    at = next;
  }
}

// One "key=value" (quotes optional) of a mosys line between `from` and `to`.
std::string MosysField(const std::string& text, const std::string& key, size_t from, size_t to) {
  // A match counts only at `from` or after a space or '|', so another key ending in the same
  // letters is skipped. The value runs to the next '|' or to `to`, and one pair of surrounding
  // quotes is removed.
  for (size_t at = text.find(key + "=", from); at != std::string::npos && at < to;
       at = text.find(key + "=", at + 1)) {
    if (at > from && text[at - 1] != ' ' && text[at - 1] != '|') continue;
    size_t start = at + key.size() + 1;
    size_t end = text.find('|', start);
    if (end == std::string::npos || end > to) end = to;
    std::string value = CleanValue(text.substr(start, end - start), 64);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return std::string();
}

void ParseMosysModules(DeviceRecord& r, const std::string& text) {
  // Each record runs from one "dimm=" to the next. For example, dimm=0 gives the locator
  // "Channel-1-DIMM-0" and size_mb=4096 gives the size "4096 MB".
  for (size_t at = text.find("dimm="); at != std::string::npos;) {
    size_t next = text.find("dimm=", at + 5);
    size_t end = next == std::string::npos ? text.size() : next;
    MemoryModule m;
    m.locator = FormatText("Channel-1-DIMM-%d", ParseInt(MosysField(text, "dimm", at, end)));
    m.type = MosysField(text, "dram", at, end);
    m.manufacturer = MosysField(text, "module_mfg", at, end);
    m.part_number = MosysField(text, "part_number", at, end);
    m.size_mb = ParseInt(MosysField(text, "size_mb", at, end));
    m.size = FormatText("%d MB", m.size_mb);
    m.speed = MosysField(text, "speeds", at, end);
    AddModule(r, m);
    at = next;
  }
}

void ParseMeminfo(DeviceRecord& r, const std::string& text, const RunContext& ctx) {
  // The total is set once only. For example, 8038000 kB divided by 1048576 gives "7.67 GB".
  if (r.memory_total.empty()) {
    int64_t total_kb = ParseInt64(ColonValue(text, "MemTotal", 32, {}, "k"));
    if (total_kb > 0) r.memory_total = FormatText("%2.2lf GB", total_kb / 1048576.0);
  }
  std::string available = ColonValue(text, "MemAvailable", 32, {}, "k");
  if (available.empty()) available = ColonValue(text, "MemFree", 32, {}, "k");
  if (available.empty()) return;
  // A share outside 1..100 becomes 100. For example, 6000000 kB available at 90 percent gives
  // "5400000K" to test.
  int64_t pcnt = ctx.settings.memory_pcnt;
  if (pcnt < 1 || pcnt > 100) pcnt = 100;
  int64_t amount = ParseInt64(available) * pcnt / 100;
  r.memory_test_amount = FormatText("%lldK", static_cast<long long>(amount));
  r.memory_test_share = FormatText("%d pcnt", static_cast<int>(pcnt));
}

}  // namespace

std::string ParseCpu(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  // Only the first processor block is used: the text before the second "processor" label, or the
  // whole text when there is only one.
  size_t first = FindLabel(text, "processor");
  size_t second = first == std::string::npos ? std::string::npos : FindLabel(text, "processor", first + 1);
  std::string block = text.substr(0, second);
  DeviceRecord& r = slot.record;
  // The ARM path is chosen when "BogoMIPS" or "ARM" appears anywhere in the block.
  if (Has(block, "BogoMIPS") || Has(block, "ARM")) {
    ParseArm(r, block);
  } else {
    ParseX86(r, block);
  }
  // "SAMSUNG" overrides either path. The word after those 7 letters, cut to 128 characters,
  // becomes the model name.
  size_t samsung = block.find("SAMSUNG");
  if (samsung != std::string::npos) {
    r.cpu_vendor = "Samsung";
    r.cpu_model_name = WordAt(block.substr(samsung + 7), 0).substr(0, 128);
  }
  return std::string();
}

std::string ParseBios(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  r.bios_vendor = ColonValue(text, "Vendor", 64);
  r.bios_version = ColonValue(text, "Version", 64);
  r.bios_release_date = ColonValue(text, "Release Date", 32);
  r.bios_revision = ColonValue(text, "Revision", 32);
  return std::string();
}

std::string ParseMemory(Slot& slot, int, const std::string& text, const RunContext& ctx, std::string&) {
  DeviceRecord& r = slot.record;
  // The post's form picks the parser: dmidecode sections, meminfo lines, or mosys records. Mosys
  // records are used only while no module is known yet.
  if (Has(text, "Memory Device")) {
    ParseDmidecodeModules(r, text);
  } else if (FindLabel(text, "MemTotal") != std::string::npos) {
    ParseMeminfo(r, text, ctx);
  } else if (Has(text, "dimm=") && r.memory_modules.empty()) {
    ParseMosysModules(r, text);
  }
  return std::string();
}

std::string ParseScreen(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  DeviceRecord& r = slot.record;
  // The flags are only ever set, never cleared, so they add up over all the posts. A tablet with a
  // keyboard is a convertible; a Chromebox or Chromebase keeps its chassis type.
  if (Has(text, "ID_INPUT_KEYBOARD=1")) r.keyboard_present = 1;
  if (Has(text, "ID_INPUT_TOUCHSCREEN=1")) r.touchscreen_present = 1;
  if (Has(text, "ID_INPUT_TABLET=1")) r.tablet_present = 1;
  if (r.tablet_present && !slot.IsChromeboxOrBase()) {
    r.chassis_type = r.keyboard_present ? "Chromebook Convertible" : "Chromebook Tablet";
  }
  return std::string();
}

std::string ParseTemperature(Slot& slot, int, const std::string& text, const RunContext&, std::string&) {
  size_t at = text.find("x86_pkg_temp");
  if (at == std::string::npos) return std::string();
  // The number follows the 12 letters of "x86_pkg_temp". Values between 0 and 100000 are taken as
  // millidegrees, so 45000 gives "45.0" followed by a degree sign and C.
  double value = static_cast<double>(ParseInt64(text.substr(at + 12)));
  if (value > 0 && value < 100000) value /= 1000.0;
  slot.record.cpu_temperature = FormatText("%2.1lf \xC2\xB0" "C", value);
  return std::string();
}
