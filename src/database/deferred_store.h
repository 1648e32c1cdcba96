// The deferred queue on disk: one file per entry, named by its sequence number, written whole
// and synced with its folder before it counts as stored. A file that does not read back
// whole (a torn write, a damaged disk) is moved aside to "damaged" and logged.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "database/deferred_queue.h"

struct StoredEntry {
  uint64_t seq = 0;
  DeferredEntry entry;
  std::time_t stored_at = 0;  // when its file was written
};

// The bytes of an entry's file, with lengths and a checksum, and their reading back
// (nothing for a damaged file).
std::string EncodeDeferredEntry(const DeferredEntry& entry);
std::optional<DeferredEntry> DecodeDeferredEntry(const std::string& bytes);

class DeferredStore {
 public:
  explicit DeferredStore(std::string folder);
  // Creates the folder, drops temporary files a crash left, and reads the stored entries in
  // sequence order. `next_seq` receives the number after the highest one found.
  bool Open(std::vector<StoredEntry>& entries, uint64_t& next_seq);
  // True once the entry's file and its name are on disk.
  bool Write(uint64_t seq, const DeferredEntry& entry);
  bool Remove(uint64_t seq);

 private:
  std::string PathOf(uint64_t seq) const;
  void MoveAside(const std::string& name);

  std::string folder_;
};
