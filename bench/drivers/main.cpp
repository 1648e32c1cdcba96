// drivers_bench: the driver lookup of the client link against grep over the same index file.
// Generates an index of RECORDS driver packages (INF paths "WIM\Drivers\<maker>\<N>\...",
// makers, package times, 30 hardware IDs each over the eight device classes, architecture
// and OS bits), saves it as config/driver_files.txt in a temporary folder and loads it back
// as the server does. Then REQUESTS requests of 30 device IDs each (IDs of the index, most
// with the &SUBSYS/&REV tails clients send, and IDs of devices the index has no driver for)
// go through DriverLookup, and the same requests through `grep -F -f <the request's IDs>
// config/driver_files.txt`. Prints ms per request (median and mean) of both and the ratio.
//
// Usage: drivers_bench [RECORDS [REQUESTS]]     (20000 and 1000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "clientlink/services.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "imaging/driver_index_file.h"
#include "imaging/driver_lookup.h"
#include "imaging/driver_record.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace {

constexpr int kIdsPerRecord = 30;
constexpr int kIdsPerRequest = 30;
// grep runs on every request unless the first kGrepSample runs promise more than this.
constexpr double kGrepBudgetMs = 180000;
constexpr int kGrepSample = 100;

using Rng = std::mt19937_64;
using Clock = std::chrono::steady_clock;

// A maker: its folder name, PCI/USB vendor code and three-letter PnP code.
struct Maker {
  const char* name;
  unsigned vendor;
  const char* pnp;
};

constexpr Maker kMakers[] = {
    {"Intel", 0x8086, "INT"},     {"Realtek", 0x10EC, "RTL"},  {"Broadcom", 0x14E4, "BCM"},
    {"Qualcomm Atheros", 0x168C, "QCA"}, {"NVIDIA", 0x10DE, "NVD"}, {"AMD", 0x1022, "AMD"},
    {"Synaptics", 0x06CB, "SYN"}, {"ELAN", 0x04F3, "ELN"},     {"Logitech", 0x046D, "LGI"},
    {"Marvell", 0x11AB, "MRV"},   {"Conexant", 0x14F1, "CXT"}, {"IDT", 0x111D, "IDT"},
    {"Ricoh", 0x1180, "RIC"},     {"O2Micro", 0x1217, "OZM"},  {"Alps", 0x044E, "ALP"},
    {"Dell", 0x1028, "DEL"},      {"HP", 0x103C, "HPQ"},       {"Lenovo", 0x17AA, "LEN"},
    {"Microsoft", 0x1414, "MSF"}, {"MediaTek", 0x14C3, "MTK"}, {"Texas Instruments", 0x104C, "TXN"},
    {"Renesas", 0x1912, "REN"},   {"ASMedia", 0x1B21, "ASM"},  {"Cirrus Logic", 0x1013, "CIR"},
};
// Makers of devices the repository has no driver for (virtual machines' devices): their IDs
// share no text with the index's.
constexpr Maker kAbsentMakers[] = {
    {"VirtIO", 0x1AF4, "QMU"}, {"VMware", 0x15AD, "VMW"}, {"VirtualBox", 0x80EE, "VBX"}, {"Red Hat", 0x1B36, "RHT"},
};

// Class shares of the generated packages, in the class table's order (PCI, PCMCIA, USB,
// HDAUDIO, HID, ACPI, Monitor, OTHER), and the INF names of each.
constexpr int kClassWeights[kDeviceClassCount] = {30, 2, 24, 10, 10, 10, 4, 10};
constexpr const char* kInfNames[kDeviceClassCount] = {"netwtw", "pcmcia", "usbvideo", "hdxrt",
                                                      "hidi2c", "ialpss", "monitor", "swcomp"};

struct BitsChoice {
  uint32_t bits;
  int weight;
};
constexpr BitsChoice kArchitectureChoices[] = {
    {kArchX64, 35}, {kArchX86 | kArchX64, 25}, {kArchAny, 15}, {kArchX86, 10}, {kArchArm64, 5}, {kArchX64 | kArchArm64, 10},
};
constexpr BitsChoice kOsChoices[] = {
    {kOsWin10, 40}, {kOsWin7 | kOsWin8 | kOsWin10, 25}, {kOsAny, 20}, {kOsVista | kOsWin7, 10}, {kOsWin8 | kOs2012, 5},
};

int Uniform(Rng& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
bool Chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }
unsigned Hex16(Rng& rng) { return static_cast<unsigned>(Uniform(rng, 0, 0xFFFF)); }

template <size_t N>
uint32_t PickBits(Rng& rng, const BitsChoice (&choices)[N]) {
  int total = 0;
  for (const BitsChoice& c : choices) total += c.weight;
  int at = Uniform(rng, 0, total - 1);
  for (const BitsChoice& c : choices) {
    if (at < c.weight) return c.bits;
    at -= c.weight;
  }
  return choices[0].bits;
}

int PickClass(Rng& rng) {
  std::discrete_distribution<int> classes(std::begin(kClassWeights), std::end(kClassWeights));
  return classes(rng);
}

// A hardware ID of class `c` (the class table's order) as an INF lists it.
std::string InfId(Rng& rng, int c, const Maker& maker) {
  switch (c) {
    case 0:
      return Chance(rng, 0.3) ? FormatText("PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X", maker.vendor, Hex16(rng), Hex16(rng),
                                           kMakers[Uniform(rng, 15, 17)].vendor)
                              : FormatText("PCI\\VEN_%04X&DEV_%04X", maker.vendor, Hex16(rng));
    case 1:
      return FormatText("PCMCIA\\%s-CARD-%04X", maker.pnp, Hex16(rng));
    case 2:
      return Chance(rng, 0.25) ? FormatText("USB\\VID_%04X&PID_%04X&MI_%02X", maker.vendor, Hex16(rng), Uniform(rng, 0, 3))
                               : FormatText("USB\\VID_%04X&PID_%04X", maker.vendor, Hex16(rng));
    case 3:
      return FormatText("HDAUDIO\\FUNC_01&VEN_%04X&DEV_%04X", maker.vendor, Hex16(rng));
    case 4:
      return Chance(rng, 0.5) ? FormatText("HID\\VID_%04X&PID_%04X", maker.vendor, Hex16(rng))
                              : FormatText("HID\\%s%04X", maker.pnp, Hex16(rng));
    case 5:
      return FormatText("ACPI\\%s%04X", maker.pnp, Hex16(rng));
    case 6:
      return FormatText("Monitor\\%s%04X", maker.pnp, Hex16(rng));
    default:
      switch (Uniform(rng, 0, 3)) {
        case 0:
          return FormatText("INTELAUDIO\\FUNC_01&VEN_%04X&DEV_%04X", maker.vendor, Hex16(rng));
        case 1:
          return FormatText("SWC\\%s_%04X", maker.pnp, Hex16(rng));
        case 2:
          return FormatText("BTHENUM\\{0000110B-0000-1000-8000-00805F9B34FB}_VID&0001%04X_PID&%04X", maker.vendor,
                            Hex16(rng));
        default:
          return FormatText("ROOT\\%s%04X", maker.pnp, Hex16(rng));
      }
  }
}

// The ID a client sends for a device an INF lists as `id`: most carry the tails Windows adds.
std::string ClientId(Rng& rng, const std::string& id) {
  if (!Chance(rng, 0.8)) return id;
  if (id.rfind("PCI\\", 0) == 0) {
    return id.find("&SUBSYS_") == std::string::npos
               ? id + FormatText("&SUBSYS_%04X%04X&REV_%02X", Hex16(rng), kMakers[Uniform(rng, 15, 17)].vendor,
                                 Uniform(rng, 0, 0x30))
               : id + FormatText("&REV_%02X", Uniform(rng, 0, 0x30));
  }
  if (id.rfind("HDAUDIO\\", 0) == 0 || id.rfind("INTELAUDIO\\", 0) == 0) {
    return id + FormatText("&SUBSYS_%04X%04X&REV_%04X", kMakers[Uniform(rng, 15, 17)].vendor, Hex16(rng),
                           Uniform(rng, 0x1000, 0x1010));
  }
  if ((id.rfind("USB\\", 0) == 0 && id.find("&MI_") == std::string::npos) || id.rfind("HID\\VID_", 0) == 0) {
    return id + FormatText("&REV_%04X", Uniform(rng, 0, 0x2000));
  }
  if (id.rfind("HID\\", 0) == 0) return id + FormatText("&COL%02X", Uniform(rng, 1, 4));
  return id;
}

DriverIndex GenerateIndex(Rng& rng, int count) {
  DriverIndex index;
  int package = 0;
  for (int r = 0; r < count; ++r) {
    DriverRecord record;
    const bool new_version = r > 1000 && Chance(rng, 0.2);
    const DriverRecord* earlier = new_version ? &index.records[static_cast<size_t>(Uniform(rng, 0, r - 1))] : nullptr;
    const int maker_index = Uniform(rng, 0, static_cast<int>(std::size(kMakers)) - 1);
    const Maker& maker = kMakers[maker_index];
    const int main_class = PickClass(rng);
    if (package == 0 || Chance(rng, 0.6)) ++package;
    record.manufacturer = earlier ? earlier->manufacturer : std::string(maker.name);
    std::string folder = record.manufacturer;
    std::replace(folder.begin(), folder.end(), ' ', '_');
    record.inf_path = FormatText("WIM\\Drivers\\%s\\%d\\%s%02d.inf", folder.c_str(), package, kInfNames[main_class],
                                 Uniform(rng, 1, 99));
    record.package_time = Uniform(rng, 1262304000, 1704067199);  // 2010 to 2023
    if (earlier) {
      record.entries = earlier->entries;
    } else {
      const uint32_t architecture = PickBits(rng, kArchitectureChoices);
      const uint32_t os = PickBits(rng, kOsChoices);
      for (int e = 0; e < kIdsPerRecord; ++e) {
        DriverIdEntry entry;
        entry.id = InfId(rng, Chance(rng, 0.8) ? main_class : PickClass(rng), maker);
        entry.architecture_bits = Chance(rng, 0.1) ? PickBits(rng, kArchitectureChoices) : architecture;
        entry.os_bits = Chance(rng, 0.1) ? PickBits(rng, kOsChoices) : os;
        record.entries.push_back(std::move(entry));
      }
    }
    for (const DriverIdEntry& entry : record.entries) {
      record.class_bits |= ClassBitOfId(entry.id);
      record.architecture_bits |= entry.architecture_bits;
      record.os_bits |= entry.os_bits;
    }
    index.records.push_back(std::move(record));
  }
  index.directories = package;
  index.parsed_time = "00:01:42";
  return index;
}

struct Request {
  std::vector<std::string> ids;
  int architecture_bits;
  int os_bits;
};

// About half the IDs are devices of the index, the rest devices it has no driver for, all in
// upper case as Windows reports them; the clients are mostly x64 Windows 10.
std::vector<Request> GenerateRequests(Rng& rng, const DriverIndex& index, int count) {
  std::vector<Request> requests;
  for (int q = 0; q < count; ++q) {
    Request request;
    const bool older = Chance(rng, 0.15);
    request.architecture_bits = older ? kArchX86 : kArchX64;
    request.os_bits = older ? kOsWin7 : kOsWin10;
    for (int i = 0; i < kIdsPerRequest; ++i) {
      if (Chance(rng, 0.55)) {
        const DriverRecord& record = index.records[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(index.records.size()) - 1))];
        const DriverIdEntry& entry = record.entries[static_cast<size_t>(Uniform(rng, 0, kIdsPerRecord - 1))];
        request.ids.push_back(ClientId(rng, entry.id));
      } else {
        const Maker& maker = kAbsentMakers[Uniform(rng, 0, static_cast<int>(std::size(kAbsentMakers)) - 1)];
        request.ids.push_back(ClientId(rng, InfId(rng, PickClass(rng), maker)));
      }
      SetCase(request.ids.back(), 1);
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

long CountLines(const std::string& path) {
  std::ifstream in(path);
  return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

}  // namespace

int main(int argc, char** argv) {
  const int record_count = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int request_count = argc > 2 ? std::atoi(argv[2]) : 1000;
  if (argc > 3 || record_count < 2 || request_count < 1) {
    std::fprintf(stderr, "usage: drivers_bench [RECORDS [REQUESTS]]\n");
    return 2;
  }
  // grep in the C locale, its fastest.
  ::setenv("LC_ALL", "C", 1);
  char folder[] = "/tmp/hb-bench-drivers.XXXXXX";
  if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) return 1;

  Rng rng(20);
  DriverIndex generated = GenerateIndex(rng, record_count);
  auto start = Clock::now();
  if (!SaveDriverIndex(generated)) return 1;
  const double save_ms = Ms(start);
  const std::string index_path = fs::Resolve(kDriverIndexPath);
  std::string text;
  start = Clock::now();
  int short_by = 0;
  if (!fs::ReadText(index_path, text)) return 1;
  const DriverIndex index = ParseDriverIndex(text, &short_by);
  const double load_ms = Ms(start);
  if (short_by != 0 || index.records.size() != generated.records.size()) {
    std::fprintf(stderr, "the index read back holds %zu of %zu records\n", index.records.size(), generated.records.size());
    return 1;
  }
  std::printf("index: %zu records, %d packages, %zu bytes; saved in %.0f ms, loaded in %.0f ms\n",
              index.records.size(), index.directories, text.size(), save_ms, load_ms);

  const std::vector<Request> requests = GenerateRequests(rng, index, request_count);
  fs::CreateDirectories("requests");
  for (size_t q = 0; q < requests.size(); ++q) {
    std::string lines;
    for (const std::string& id : requests[q].ids) lines += id + "\n";
    fs::SaveFile(FormatText("requests/%04zu.txt", q), lines);
  }

  // Lookups: each request's devices as the client link hands them over; the first request
  // once more, untimed, to warm up.
  const auto lookup = [&index](const Request& request, long* matches) {
    std::vector<DeviceEntry> devices(request.ids.size());
    for (size_t i = 0; i < devices.size(); ++i) devices[i].hardware_id = request.ids[i];
    const auto begin = Clock::now();
    const DriverLookupOutcome outcome =
        DriverLookup(index, "BENCH0001", devices, request.architecture_bits, request.os_bits);
    const double ms = Ms(begin);
    *matches += outcome.matches;
    return ms;
  };
  long found = 0;
  lookup(requests[0], &found);
  found = 0;
  std::vector<double> lookup_ms;
  for (const Request& request : requests) lookup_ms.push_back(lookup(request, &found));

  // grep: one process per request with its IDs file; its output goes to a file, not
  // /dev/null, where grep would stop at the first match.
  std::vector<double> grep_ms;
  long grep_lines = 0;
  const auto grep = [&](size_t q) {
    const std::vector<std::string> args = {"grep", "-F", "-f", FormatText("requests/%04zu.txt", q), kDriverIndexPath};
    const auto begin = Clock::now();
    const SpawnResult result = RunProcess(args, -1, "grep.out");
    const double ms = Ms(begin);
    if (!result.started || (result.exit_code != 0 && result.exit_code != 1)) {
      std::fprintf(stderr, "grep failed (exit %d, error %d)\n", result.exit_code, result.error);
      std::exit(1);
    }
    return ms;
  };
  grep(0);  // warms the page cache
  for (size_t q = 0; q < requests.size(); ++q) {
    grep_ms.push_back(grep(q));
    grep_lines += CountLines("grep.out");
    if (grep_ms.size() == kGrepSample && Mean(grep_ms) * static_cast<double>(requests.size()) > kGrepBudgetMs) break;
  }

  const double lookup_median = Median(lookup_ms);
  const double grep_median = Median(grep_ms);
  std::printf("requests: %zu of %d IDs each (about 55%% IDs of the index, most with &SUBSYS/&REV tails)\n",
              requests.size(), kIdsPerRequest);
  std::printf("DriverLookup:  median %.4f ms  mean %.4f ms per request  (%ld of %zu IDs matched)\n", lookup_median,
              Mean(lookup_ms), found, requests.size() * kIdsPerRequest);
  std::printf("grep -F -f:    median %.4f ms  mean %.4f ms per request  (%ld lines printed; %zu of %zu requests%s)\n",
              grep_median, Mean(grep_ms), grep_lines, grep_ms.size(), requests.size(),
              grep_ms.size() < requests.size() ? ", a sample: grep is slow" : "");
  std::printf("ratio grep/lookup: median %.1f  mean %.1f\n", grep_median / lookup_median, Mean(grep_ms) / Mean(lookup_ms));
  std::printf("target: lookup at least as fast as grep (ratio >= 1): %s\n",
              grep_median >= lookup_median ? "met" : "NOT met");

  std::error_code error;
  std::filesystem::remove_all(folder, error);
  return 0;
}
