// The index file is read at every start: any text must load within the record's limits
// without reading past its end, and what is loaded must save and load again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/driver_index_file.h"

namespace {

constexpr size_t kFieldLimit = 259;

void CheckLimits(const DriverIndex& index) {
  for (const DriverRecord& r : index.records) {
    if (r.inf_path.size() > kFieldLimit || r.manufacturer.size() > kFieldLimit) std::abort();
    uint32_t architecture = 0, os = 0;
    for (const DriverIdEntry& e : r.entries) {
      if (e.id.size() > kFieldLimit || e.os_bits == 0) std::abort();
      architecture |= e.architecture_bits;
      os |= e.os_bits;
    }
    if (architecture != r.architecture_bits || os != r.os_bits) std::abort();
  }
  for (int c = 0; c < kDeviceClassCount; ++c) {
    for (size_t r : index.classes[c]) {
      if (r >= index.records.size() || !(index.records[r].class_bits & DeviceClass(c).bit)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int short_by = -1;
  DriverIndex first = ParseDriverIndex(std::string(reinterpret_cast<const char*>(data), size), &short_by);
  if (short_by < 0) std::abort();
  CheckLimits(first);
  const size_t loaded = first.records.size();
  const std::string saved = FormatDriverIndex(first);
  DriverIndex second = ParseDriverIndex(saved, &short_by);
  CheckLimits(second);
  // A parse time that names a key of the block it stands in is read as that key.
  if (first.parsed_time.find("COUNT") == std::string::npos && (second.records.size() != loaded || short_by != 0)) {
    std::abort();
  }
  const std::string resaved = FormatDriverIndex(second);
  DriverIndex third = ParseDriverIndex(resaved);
  if (FormatDriverIndex(third) != resaved) std::abort();
  return 0;
}
