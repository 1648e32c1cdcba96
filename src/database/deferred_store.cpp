/*
 * Keeps each deferred entry as one file named by its sequence number, padded to 20 digits so that
 * a sorted listing is in sequence order. A file holds a header line with a tag, the kind, the
 * three part lengths and a checksum, followed by the three parts run together. Open must run
 * first: it resolves the folder, deletes leftover temporary files, moves entries it cannot decode
 * into a damaged sub-folder and reports the next free sequence number. Write and Remove then add
 * or delete single files and sync the folder, so each change survives a crash.
 */
#include "database/deferred_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "foundation/log.h"
#include "platform/fs.h"

namespace {

constexpr const char* kMagic = "HBDQ1";
constexpr const char* kSuffix = ".entry";
constexpr const char* kDamagedFolder = "damaged";

// Used only to tell damaged files from good ones: the sum covers the header line without its
// checksum field, a newline and the body.
uint64_t Checksum(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// A rename or unlink is durable only once the folder holding the name is synced.
bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Only digits followed by ".entry" give a number; e.g. "00000000000000000042.entry" gives 42,
// while "42.entry.bak" and ".entry" give nothing.
std::optional<uint64_t> SeqOfName(const std::string& name) {
  const size_t suffix = std::char_traits<char>::length(kSuffix);
  if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSuffix) != 0) return std::nullopt;
  std::string digits = name.substr(0, name.size() - suffix);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoull(digits);
}

}  // namespace

// Kind 0 with parts of 3, 0 and 10 bytes gives "HBDQ1 0 3 0 10 " followed by 16 hex digits and a
// newline, then 13 body bytes.
std::string EncodeDeferredEntry(const DeferredEntry& entry) {
  std::string body = entry.source + entry.second + entry.data;
  std::string header = FormatText("%s %d %zu %zu %zu", kMagic, entry.kind, entry.source.size(), entry.second.size(),
                                  entry.data.size());
  return header + FormatText(" %016" PRIx64 "\n", Checksum(header + "\n" + body)) + body;
}

std::optional<DeferredEntry> DecodeDeferredEntry(const std::string& bytes) {
  size_t line_end = bytes.find('\n');
  if (line_end == std::string::npos) return std::nullopt;
  char magic[8] = {};
  DeferredEntry entry;
  size_t sizes[3] = {};
  uint64_t checksum = 0;
  int end = 0;
  std::string line = bytes.substr(0, line_end);
  // %n and the length check refuse trailing text on the header line, and %7s keeps the tag inside
  // the 8-byte buffer.
  if (std::sscanf(line.c_str(), "%7s %d %zu %zu %zu %" SCNx64 "%n", magic, &entry.kind, &sizes[0], &sizes[1],
                  &sizes[2], &checksum, &end) != 6 ||
      static_cast<size_t>(end) != line.size() || std::string(magic) != kMagic) {
    return std::nullopt;
  }
  std::string body = bytes.substr(line_end + 1);
  // Each length is compared with the body alone before they are summed, so huge lengths cannot
  // wrap the sum into a false match.
  if (sizes[0] > body.size() || sizes[1] > body.size() || sizes[2] > body.size() ||
      sizes[0] + sizes[1] + sizes[2] != body.size()) {
    return std::nullopt;
  }
  // Drops the last field, the checksum, to rebuild the exact text the checksum was taken over.
  std::string header = line.substr(0, line.find_last_of(' '));
  if (Checksum(header + "\n" + body) != checksum) return std::nullopt;
  entry.source = body.substr(0, sizes[0]);
  entry.second = body.substr(sizes[0], sizes[1]);
  entry.data = body.substr(sizes[0] + sizes[1]);
  return entry;
}

DeferredStore::DeferredStore(std::string folder) : folder_(std::move(folder)) {}

std::string DeferredStore::PathOf(uint64_t seq) const {
  return FormatText("%s/%020" PRIu64 "%s", folder_.c_str(), seq, kSuffix);
}

// Keeps the bad file for inspection instead of deleting it; the folder is synced only when the
// rename worked.
void DeferredStore::MoveAside(const std::string& name) {
  std::string damaged = folder_ + "/" + kDamagedFolder;
  fs::CreateDirectories(damaged);
  std::string target = damaged + "/" + name;
  if (::rename((folder_ + "/" + name).c_str(), target.c_str()) == 0) {
    SyncFolder(folder_);
    WriteLogF(1, "Deferred queue: damaged entry %s moved to %s\n", name.c_str(), target.c_str());
  } else {
    WriteLogF(1, "Deferred queue: damaged entry %s could not be moved aside\n", name.c_str());
  }
}

bool DeferredStore::Open(std::vector<StoredEntry>& entries, uint64_t& next_seq) {
  entries.clear();
  next_seq = 1;
  // Later PathOf, Write and Remove calls use this resolved path.
  folder_ = fs::Resolve(folder_);
  if (!fs::CreateDirectories(folder_)) return false;
  for (const std::string& name : fs::ListSorted(folder_)) {
    if (name == kDamagedFolder) continue;
    // A temporary file of a write that a crash cut short: its entry was never acknowledged.
    if (name[0] == '.') {
      ::unlink((folder_ + "/" + name).c_str());
      continue;
    }
    std::optional<uint64_t> seq = SeqOfName(name);
    std::string bytes;
    std::optional<DeferredEntry> entry;
    if (seq && fs::ReadFile(folder_ + "/" + name, bytes)) entry = DecodeDeferredEntry(bytes);
    // next_seq moves past every numbered file, even one about to be moved aside, so a new entry
    // never reuses a damaged entry's name.
    if (seq && *seq >= next_seq) next_seq = *seq + 1;
    if (!entry) {
      MoveAside(name);
      continue;
    }
    struct stat st {};
    // The file's modification time stands for when the entry was stored, or 0 when stat fails.
    std::time_t stored_at = ::stat((folder_ + "/" + name).c_str(), &st) == 0 ? st.st_mtime : 0;
    entries.push_back({*seq, std::move(*entry), stored_at});
  }
  return true;
}

bool DeferredStore::Write(uint64_t seq, const DeferredEntry& entry) {
  // Counts as written only when both the file save and the folder sync succeed.
  return fs::SaveFile(PathOf(seq), EncodeDeferredEntry(entry)) && SyncFolder(folder_);
}

bool DeferredStore::Remove(uint64_t seq) {
  // Fails when the file is already gone, because unlink then returns an error.
  return ::unlink(PathOf(seq).c_str()) == 0 && SyncFolder(folder_);
}
