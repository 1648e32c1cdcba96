// The panel's search of the index, and the Update Catalog addresses for a device.
#include "imaging/driver_search.h"

#include <ctime>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"

namespace {

struct ChoiceBit {
  const char* text;
  uint32_t bit;
};

// Tested in this order: "Server 2008r2" must be seen before "Server 2008" takes it.
constexpr ChoiceBit kArchitectureFilters[] = {
    {"Any", kArchAny}, {"x86", kArchX86}, {"x64", kArchX64}, {"Itanium", kArchIa64}, {"ARM 32 bit", kArchArm32}, {"ARM 64 bit", kArchArm64},
};
constexpr ChoiceBit kOsFilters[] = {
    {"Any", kOsAny},          {"Vista", kOsVista},    {"Windows 7", kOsWin7},     {"Server 2008r2", kOs2008R2},
    {"Server 2008", kOs2008}, {"Windows 8", kOsWin8}, {"Server 2012", kOs2012}, {"Windows 10", kOsWin10},
};

// Returns the bit of the first filter whose text occurs anywhere in the choice: "x64 (64 bit)"
// gives kArchX64, "Any OS" gives kOsAny, and a choice that names none gives 0.
template <size_t N>
uint32_t FilterOf(const ChoiceBit (&filters)[N], const std::string& choice) {
  for (const ChoiceBit& f : filters) {
    if (choice.find(f.text) != std::string::npos) return f.bit;
  }
  return 0;
}

// A filter equal to its "any" bit lets every entry through; any other filter needs at least one
// shared bit, so an entry whose bits are 0 never passes it.
bool Passes(uint32_t bits, uint32_t filter, uint32_t any) { return filter == any || (bits & filter); }

// A record matches when one of its entries both contains the upper-cased text and passes both
// filters; each entry's ID is upper-cased on a copy.
bool RecordMatches(const DriverRecord& record, const std::string& text, uint32_t architecture, uint32_t os) {
  for (const DriverIdEntry& entry : record.entries) {
    std::string id = entry.id;
    SetCase(id, 1);
    if (id.find(text) != std::string::npos && Passes(entry.architecture_bits, architecture, kArchAny) &&
        Passes(entry.os_bits, os, kOsAny)) {
      return true;
    }
  }
  return false;
}

std::string DateOf(int64_t package_time) {
  const std::tm t = LocalTime(static_cast<std::time_t>(package_time));
  return FormatText("%d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

// Parts such as REV_01 contain none of the words and become kUnclassed, which no query order
// lists, so they are left out of every catalogue query.
enum PartKind { kVen, kDev, kSubsys, kVid, kPid, kFunc, kUnclassed };
constexpr const char* kPartWords[] = {"VEN", "DEV", "SUBSYS", "VID", "PID", "FUNC"};

// The first word found anywhere in the part decides its kind, so a part "PCI\VEN_8086" counts as
// VEN.
PartKind KindOf(const std::string& part) {
  for (int k = kVen; k < kUnclassed; ++k) {
    if (part.find(kPartWords[k]) != std::string::npos) return static_cast<PartKind>(k);
  }
  return kUnclassed;
}

// Always yields at least one part: "" gives one empty part, "VEN_8086&DEV_1234" gives two, and a
// trailing '&' adds an empty last part.
std::vector<std::string> SplitParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (true) {
    size_t amp = text.find('&', at);
    parts.push_back(text.substr(at, amp == std::string::npos ? std::string::npos : amp - at));
    if (amp == std::string::npos) return parts;
    at = amp + 1;
  }
}

// Each part as an encoded backslash and the part, percent-encoded.
void AppendPart(std::string& query, const std::string& part) { query += "%5C" + PercentEncode(part); }

// Appends parts grouped by kind in the given order, whatever their order in the text; parts of one
// kind keep their text order.
void AppendParts(std::string& query, const std::vector<std::string>& parts, std::initializer_list<PartKind> order) {
  for (PartKind kind : order) {
    for (const std::string& part : parts) {
      if (KindOf(part) == kind) AppendPart(query, part);
    }
  }
}

// The query is placed as built, since its parts are already encoded; with no host set the result
// is "" and no address.
std::string CatalogAddress(const std::string& query) {
  const std::string host = GetHosts().update_catalog;
  if (host.empty()) return "";
  return "https://" + host + "/Search.aspx?q=" + query;
}

}  // namespace

const std::vector<std::string>& ArchitectureChoices() {
  static const std::vector<std::string> choices = {"Any CPU", "x86 (32 bit)", "x64 (64 bit)", "Itanium 64 bit"};
  return choices;
}

const std::vector<std::string>& OsChoices() {
  static const std::vector<std::string> choices = {"Any OS",    "Vista",       "Windows 7",  "Server 2008",
                                                   "Server 2008r2", "Windows 8", "Server 2012", "Windows 10"};
  return choices;
}

DriverSearchOutcome SearchDrivers(const DriverIndex& index, const std::string& text, const std::string& architecture_choice,
                                  const std::string& os_choice) {
  DriverSearchOutcome outcome;
  const uint32_t architecture = FilterOf(kArchitectureFilters, architecture_choice);
  const uint32_t os = FilterOf(kOsFilters, os_choice);
  // A choice that names no filter is as good as none: the search ends without a word.
  if (architecture == 0 || os == 0) return outcome;
  if (text.empty()) {
    outcome.error_title = "Unable to Perform Driver Lookup";
    outcome.error_text = "You must type in a File Name or a Hardware ID in order to lookup it's drivers!";
    return outcome;
  }
  std::string wanted = text;
  SetCase(wanted, 1);
  // A text that holds ".INF" in any case searches the paths, and then the architecture and OS
  // filters are not applied.
  const bool by_inf = wanted.find(".INF") != std::string::npos;
  for (size_t r = 0; r < index.records.size(); ++r) {
    const DriverRecord& record = index.records[r];
    bool match = false;
    if (by_inf) {
      std::string path = record.inf_path;
      SetCase(path, 1);
      match = path.find(wanted) != std::string::npos;
    } else {
      match = RecordMatches(record, wanted, architecture, os);
    }
    if (!match) continue;
    outcome.records.push_back(r);
    // The date is padded to 13 columns so that the paths line up.
    outcome.lines.push_back(FormatText("%-13s %s", DateOf(record.package_time).c_str(), record.inf_path.c_str()));
  }
  outcome.status = FormatText("%d drivers match search parameters", static_cast<int>(outcome.records.size()));
  return outcome;
}

std::string CatalogAddressForLine(const std::string& line) {
  // The line is "ID - driver"; IDs hold no blanks, so the first " - " ends the ID even when
  // the driver's path holds a "-" of its own.
  size_t end = line.find(" - ");
  // Without " - ", the last hyphen ends the ID; a line with no hyphen at all is taken whole.
  if (end == std::string::npos) end = line.rfind('-');
  const std::string id = TrimWhiteSpace(line.substr(0, end));
  const size_t slash = id.find('\\');
  std::string query;
  // The text before the first backslash opens the query: "PCI\VEN_8086&DEV_1234&REV_01" gives
  // %5CPCI, then %5CVEN_8086 and %5CDEV_1234, and REV_01 is dropped; an ID with no backslash is
  // sent whole.
  AppendPart(query, id.substr(0, slash));
  if (slash != std::string::npos) {
    AppendParts(query, SplitParts(id.substr(slash + 1)), {kFunc, kVen, kDev, kVid, kPid});
  }
  return CatalogAddress(query);
}

std::string CatalogAddressForSearch(const std::string& text, bool with_subsys) {
  // No bus prefix is split off here, so in "PCI\VEN_8086&DEV_1234" the first part "PCI\VEN_8086"
  // counts as VEN and is sent whole.
  const std::vector<std::string> parts = SplitParts(TrimWhiteSpace(text));
  std::string query;
  if (with_subsys) AppendParts(query, parts, {kFunc, kVen, kDev, kSubsys, kVid, kPid});
  else AppendParts(query, parts, {kFunc, kVen, kDev, kVid, kPid});
  return CatalogAddress(query);
}
