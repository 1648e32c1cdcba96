// A client's devices against the index: each ID is looked up only in its class's list, and
// the newest fitting package wins.
#include "imaging/driver_lookup.h"

#include <algorithm>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"

namespace {

bool Fits(uint32_t bits, uint32_t wanted, uint32_t any) { return (bits & wanted) || (bits & any); }

// The newest record of the device's class whose architecture and OS fit and which has a
// fitting entry contained in the device ID; of equally new ones the first in index order;
// never one of time 0 or before. Every text of the ID with a length some entry has is
// looked up by its hash, which gives the same answer as reading each record's entries.
void FindDriver(const DriverIndex& index, DeviceEntry& device, uint32_t architecture, uint32_t os) {
  device.found = 0;
  device.driver_path.clear();
  const std::vector<DriverIdKey>& keys = index.id_keys[device.class_index];
  const std::vector<bool>& lengths = index.id_lengths[device.class_index];
  const std::string& id = device.hardware_id;
  const DriverRecord* best = nullptr;
  size_t best_index = 0;
  for (size_t start = 0; start < id.size(); ++start) {
    uint64_t hash = kDriverIdHashStart;
    for (size_t end = start; end < id.size() && end - start + 1 < lengths.size(); ++end) {
      hash = DriverIdHashStep(hash, id[end]);
      const size_t length = end - start + 1;
      if (!lengths[length]) continue;
      auto range = std::equal_range(keys.begin(), keys.end(), DriverIdKey{hash, 0, 0},
                                    [](const DriverIdKey& a, const DriverIdKey& b) { return a.hash < b.hash; });
      for (auto key = range.first; key != range.second; ++key) {
        if (key->record >= index.records.size()) continue;
        const DriverRecord& record = index.records[key->record];
        if (key->entry >= record.entries.size()) continue;
        const DriverIdEntry& entry = record.entries[key->entry];
        if (record.package_time <= 0 || !Fits(record.architecture_bits, architecture, kArchAny) ||
            !Fits(record.os_bits, os, kOsAny) || !Fits(entry.architecture_bits, architecture, kArchAny) ||
            !Fits(entry.os_bits, os, kOsAny) || id.compare(start, length, entry.id) != 0) {
          continue;
        }
        if (best == nullptr || record.package_time > best->package_time ||
            (record.package_time == best->package_time && key->record < best_index)) {
          best = &record;
          best_index = key->record;
        }
      }
    }
  }
  if (best != nullptr) {
    device.driver_path = best->inf_path;
    device.found = 1;
  }
}

}  // namespace

DriverLookupOutcome DriverLookup(const DriverIndex& index, const std::string& key, std::vector<DeviceEntry>& devices,
                                 int architecture_bits, int os_bits) {
  const int64_t start = SteadyNowMs();
  const auto architecture = static_cast<uint32_t>(architecture_bits);
  const auto os = static_cast<uint32_t>(os_bits);
  DriverLookupOutcome outcome;
  for (DeviceEntry& device : devices) {
    device.class_index = ClassIndexOfId(device.hardware_id);
    SetCase(device.hardware_id, 1);
    FindDriver(index, device, architecture, os);
    if (device.found) ++outcome.matches;
    else ++outcome.missing;
  }

  std::string time_text, date_text;
  GetDateTimeText(time_text, date_text);
  outcome.lines.push_back(FormatText("%s (%s %s)  at   %s %s  ->  %d ms  ->   %d matches, %d missing", key.c_str(),
                                     OsWord(os), ArchitectureWord(architecture), time_text.c_str(), date_text.c_str(),
                                     static_cast<int>(SteadyNowMs() - start), outcome.matches, outcome.missing));
  outcome.status = FormatText(" Last Access:  %s  at   %s %s", key.c_str(), time_text.c_str(), date_text.c_str());
  outcome.lines.push_back(std::string(97, '-'));
  outcome.lines.push_back("");
  for (const DeviceEntry& device : devices) {
    std::string driver = device.driver_path;
    if (driver.empty()) driver = device.found ? "driver loaded" : "<driver needed>";
    outcome.lines.push_back(device.hardware_id + " - " + driver);
  }
  return outcome;
}
