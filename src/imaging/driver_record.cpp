// The class table and the words of the architecture and OS bits.
#include "imaging/driver_record.h"

#include <algorithm>

#include "foundation/text_helpers.h"

namespace {

// The class table in the order ClassIndexOfId tests it; OTHER sits last with an empty prefix and
// bit 1, and both ID lookups fall back to it instead of testing its prefix.
constexpr DeviceClassInfo kClasses[kDeviceClassCount] = {
    {"PCI", "PCI", 2},   {"PCMCIA", "PCMCIA", 128}, {"USB", "USB", 4},         {"HDAUDIO", "HDAUDIO", 16},
    {"HID", "HID", 8},   {"ACPI", "ACPI", 64},      {"MONITOR", "Monitor", 32}, {"OTHER", "", 1},
};

// The order an INF's IDs are tested in, which differs from the table's (HID before HDAUDIO).
constexpr int kInfClassOrder[] = {0, 1, 2, 4, 3, 6, 5};

// Returns the word of the first table entry whose bit is set, so table order settles ties:
// architecture bits x86|x64 (6) give "x86", and OS bits Win10|Any (1088) give "Win10".
template <size_t N>
const char* FirstWord(const DriverBitWord (&words)[N], uint32_t bits) {
  for (const DriverBitWord& w : words) {
    if (bits & w.bit) return w.word;
  }
  return "";
}

// The prefix must be followed by a backslash but may sit anywhere in the ID, not only at its
// start; an empty prefix would match any ID that holds a backslash.
bool ContainsPrefix(const std::string& id, const char* prefix) {
  return id.find(std::string(prefix) + "\\") != std::string::npos;
}

}  // namespace

const DeviceClassInfo& DeviceClass(int index) { return kClasses[index]; }

void BuildClassLists(DriverIndex& index) {
  for (DriverRecord& record : index.records) {
    for (DriverIdEntry& entry : record.entries) SetCase(entry.id, 1);
  }
  for (int c = 0; c < kDeviceClassCount; ++c) {
    std::vector<size_t>& list = index.classes[c];
    std::vector<DriverIdKey>& keys = index.id_keys[c];
    std::vector<bool>& lengths = index.id_lengths[c];
    list.clear();
    keys.clear();
    lengths.clear();
    for (size_t r = 0; r < index.records.size(); ++r) {
      const DriverRecord& record = index.records[r];
      if (!(record.class_bits & kClasses[c].bit)) continue;
      list.push_back(r);
      for (size_t e = 0; e < record.entries.size(); ++e) {
        const std::string& id = record.entries[e].id;
        if (id.empty()) continue;
        uint64_t hash = kDriverIdHashStart;
        for (char ch : id) hash = DriverIdHashStep(hash, ch);
        keys.push_back({hash, static_cast<uint32_t>(r), static_cast<uint32_t>(e)});
        // Grows the flags so that index id.size() exists: IDs of lengths 12 and 20 leave 21 flags,
        // with only 12 and 20 set.
        if (lengths.size() <= id.size()) lengths.resize(id.size() + 1);
        lengths[id.size()] = true;
      }
    }
    // Stable, so keys with equal hashes stay in record-then-entry order, which is index order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const DriverIdKey& a, const DriverIdKey& b) { return a.hash < b.hash; });
  }
}

uint32_t ClassBitOfId(const std::string& id) {
  // This order differs from table order, so an ID that holds both "HDAUDIO\" and "HID\" gets the
  // HID bit here but the HDAUDIO list from ClassIndexOfId.
  for (int c : kInfClassOrder) {
    if (ContainsPrefix(id, kClasses[c].prefix)) return kClasses[c].bit;
  }
  return kClasses[kDeviceClassCount - 1].bit;
}

int ClassIndexOfId(const std::string& id) {
  for (int c = 0; c < kDeviceClassCount - 1; ++c) {
    if (ContainsPrefix(id, kClasses[c].prefix)) return c;
  }
  return kDeviceClassCount - 1;
}

const char* ArchitectureWord(uint32_t bits) { return FirstWord(kArchitectureWords, bits); }
const char* OsWord(uint32_t bits) { return FirstWord(kOsWords, bits); }
