// The driver index: one record per INF file of the repository, with the hardware IDs it
// serves, and the class lists a lookup scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum DriverArchitectureBit : uint32_t {
  kArchAny = 1, kArchX86 = 2, kArchX64 = 4, kArchIa64 = 8, kArchArm32 = 16, kArchArm64 = 32,
};
enum DriverOsBit : uint32_t {
  kOsVista = 1, kOsWin7 = 2, kOs2008 = 4, kOs2008R2 = 8, kOsWin8 = 16, kOs2012 = 32, kOsWin10 = 64,
  kOsAny = 1024,
};

// The most characters of a record's path, manufacturer or ID.
constexpr size_t kDriverFieldLimit = 259;

struct DriverIdEntry {
  uint32_t os_bits = 0;
  uint32_t architecture_bits = 0;
  std::string id;  // at most 259 characters
};

struct DriverRecord {
  std::string inf_path;      // at most 259 characters
  std::string manufacturer;  // at most 259 characters
  int64_t package_time = 0;  // seconds since 1970 UTC
  uint32_t architecture_bits = 0;
  uint32_t os_bits = 0;
  uint32_t class_bits = 0;
  uint32_t to_copy = 0;
  std::vector<DriverIdEntry> entries;
};

// The class table, in its order: name, prefix (shown followed by one backslash), class bit.
constexpr int kDeviceClassCount = 8;
struct DeviceClassInfo {
  const char* name;
  const char* prefix;
  uint32_t bit;
};
const DeviceClassInfo& DeviceClass(int index);

// One non-empty entry ID of a class's records, found by the hash of its text.
struct DriverIdKey {
  uint64_t hash;
  uint32_t record;
  uint32_t entry;
};

struct DriverIndex {
  std::vector<DriverRecord> records;
  int directories = 0;       // the highest package number used
  std::string parsed_time;   // "%02d:%02d:%02d" of the last import or reindex
  // Per class: the records whose class bits hold the class's bit, in index order.
  std::vector<size_t> classes[kDeviceClassCount];
  // Per class: the entry IDs of those records ordered by hash (then index order), and which
  // ID lengths occur, so that a lookup tries the texts a device ID contains instead of
  // reading every entry.
  std::vector<DriverIdKey> id_keys[kDeviceClassCount];
  std::vector<bool> id_lengths[kDeviceClassCount];
};

// Upper-cases the entries' IDs (the form the index file keeps and a lookup compares) and
// fills `classes`, `id_keys` and `id_lengths` from the records; call it after any change to
// the records and before the index is published, so that the published index hashes the
// IDs exactly as they are saved.
void BuildClassLists(DriverIndex& index);

// The hash of `id_keys`: FNV-1a, one character at a time, so that every text starting at
// one place of a device ID is hashed in one pass.
constexpr uint64_t kDriverIdHashStart = 14695981039346656037ull;
constexpr uint64_t DriverIdHashStep(uint64_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

// The class bit of an ID: the first of the prefixes PCI, PCMCIA, USB, HID, HDAUDIO, Monitor,
// ACPI (each with a backslash, case-sensitive) the ID contains; OTHER (1) for none.
uint32_t ClassBitOfId(const std::string& id);
// The class list a request's ID is looked up in: the first class, in table order, whose
// prefix and backslash the ID contains (case-sensitive); OTHER takes every other ID.
int ClassIndexOfId(const std::string& id);

// The words of the architecture and OS bits, in the order they are written and shown.
struct DriverBitWord {
  uint32_t bit;
  const char* word;
};
inline constexpr DriverBitWord kArchitectureWords[] = {
    {kArchAny, "Any"}, {kArchX86, "x86"}, {kArchX64, "x64"}, {kArchIa64, "ia64"}, {kArchArm32, "arm32"}, {kArchArm64, "arm64"},
};
inline constexpr DriverBitWord kOsWords[] = {
    {kOsVista, "Vista"}, {kOsWin7, "Win7"}, {kOs2008, "2008"}, {kOs2008R2, "2008R2"},
    {kOsWin8, "Win8"},   {kOs2012, "2012"}, {kOsWin10, "Win10"}, {kOsAny, "Any"},
};

// The word of the first bit set, in the orders Any x86 x64 ia64 arm32 arm64 and Vista Win7
// 2008 2008R2 Win8 2012 Win10 Any ("" for none).
const char* ArchitectureWord(uint32_t bits);
const char* OsWord(uint32_t bits);
