// A client's devices against the index: each ID is looked up only in its class's list, and
// the newest fitting package wins.
#include "imaging/driver_lookup.h"

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"

namespace {

bool Fits(uint32_t bits, uint32_t wanted, uint32_t any) { return (bits & wanted) || (bits & any); }

void FindDriver(const DriverIndex& index, DeviceEntry& device, uint32_t architecture, uint32_t os) {
  device.found = 0;
  device.driver_path.clear();
  int64_t best_time = 0;
  for (size_t r : index.classes[device.class_index]) {
    const DriverRecord& record = index.records[r];
    if (!Fits(record.architecture_bits, architecture, kArchAny) || !Fits(record.os_bits, os, kOsAny) ||
        record.package_time <= best_time) {
      continue;
    }
    for (const DriverIdEntry& entry : record.entries) {
      if (Fits(entry.architecture_bits, architecture, kArchAny) && Fits(entry.os_bits, os, kOsAny) &&
          !entry.id.empty() && device.hardware_id.find(entry.id) != std::string::npos) {
        device.driver_path = record.inf_path;
        device.found = 1;
        best_time = record.package_time;
        break;
      }
    }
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
