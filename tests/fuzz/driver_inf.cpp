// INF files come from any driver package an operator points the import at: any bytes must
// parse within the record's limits, and the record must survive the index file unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/driver_index_file.h"
#include "imaging/driver_inf.h"

namespace {

constexpr size_t kFieldLimit = 259;

// Only ASCII letters are raised, to match how the index stores ids; other bytes are left as they
// are.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DriverRecord record;
  record.inf_path = "WIM\\Drivers\\Fuzz\\1\\fuzz.inf";
  ParseDriverInfText(std::string(reinterpret_cast<const char*>(data), size), record);
  if (record.manufacturer.size() > kFieldLimit) std::abort();
  // A manufacturer name must hold no '\', '/' or ':'.
  if (record.manufacturer.find_first_of("\\/:") != std::string::npos) std::abort();
  uint32_t architecture = 0, os = 0;
  for (size_t i = 0; i < record.entries.size(); ++i) {
    const DriverIdEntry& e = record.entries[i];
    if (e.id.empty() || e.id.size() > kFieldLimit || e.id.find_first_of(" \t\r\n,;") != std::string::npos) std::abort();
    if (e.architecture_bits == 0 || e.os_bits == 0) std::abort();
    // Each id is compared with every earlier one, so no id may appear twice in a record.
    for (size_t j = 0; j < i; ++j) {
      if (record.entries[j].id == e.id) std::abort();
    }
    architecture |= e.architecture_bits;
    os |= e.os_bits;
  }
  // The record's architecture and OS bits must be exactly the OR of its entries' bits.
  if (architecture != record.architecture_bits || os != record.os_bits) std::abort();
  if (!record.entries.empty() && record.class_bits == 0) std::abort();

  DriverIndex index;
  index.records.push_back(record);
  const DriverIndex again = ParseDriverIndex(FormatDriverIndex(index));
  if (again.records.size() != 1) std::abort();
  const DriverRecord& read = again.records[0];
  // A record whose class bits are 0 reads back with class bits of 1.
  if (read.entries.size() != record.entries.size() || read.class_bits != (record.class_bits ? record.class_bits : 1)) {
    std::abort();
  }
  for (size_t i = 0; i < read.entries.size(); ++i) {
    std::string id = Upper(record.entries[i].id);
    // Leading '*' characters are dropped, so "*abc" is expected back as "ABC". An id made only of
    // '*' is expected back empty.
    id.erase(0, id.find_first_not_of('*') == std::string::npos ? id.size() : id.find_first_not_of('*'));
    if (read.entries[i].id != id.substr(0, kFieldLimit)) std::abort();
    if (read.entries[i].architecture_bits != record.entries[i].architecture_bits ||
        read.entries[i].os_bits != record.entries[i].os_bits) {
      std::abort();
    }
  }
  return 0;
}
