// The operator's error file of entries whose work failed for good.
#include <mutex>

#include "database/deferred_queue.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

constexpr const char* kErrorFolder = "Database";
constexpr const char* kErrorFile = "Database\\UnprocessedErrrors.txt";

std::string ErrorBlock(const DeferredEntry& entry, int result) {
  std::tm t = LocalTime(DateNow());
  std::string block(79, '=');
  block += "\n";
  block += FormatText("%-20s  (%02d/%02d/%04d %02d:%02d:%02d)\n", entry.source.c_str(), t.tm_mon + 1, t.tm_mday,
                      t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  block += DeferredErrorName(entry.kind) + "\n";
  block += DeferredResultName(result) + "\n";
  block += entry.second + "\n";
  block += "-" + std::string(77, '=') + "-\n\n";
  block += entry.data + "\n\n";
  return fs::ToCrLf(block);
}

}  // namespace

void RecordUnprocessed(const DeferredEntry& entry, int result) {
  static std::mutex mutex;  // keeps the blocks of concurrent writers whole
  std::lock_guard<std::mutex> lock(mutex);
  fs::CreateDirectories(fs::Resolve(kErrorFolder));
  // The entry's own file goes once this returns: the record must be on disk first.
  if (!fs::AppendFileSynced(kErrorFile, ErrorBlock(entry, result))) {
    WriteLogF(1, "Could not write %s for %s (%s)\n", kErrorFile, entry.source.c_str(), DeferredErrorName(entry.kind).c_str());
  }
}
