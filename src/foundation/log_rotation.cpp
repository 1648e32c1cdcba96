/*
 * Renames the live log to a copy named after the local month, day, hour and minute, and deletes
 * such copies whose modification time is more than 14 days old.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "foundation/log.h"
#include "foundation/startup.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

constexpr std::time_t kLogCopyAge = 1209600;  // 14 days
constexpr int kMaxCollisionSuffix = 999;

bool IsLogCopyName(const std::string& name) {
  const std::string prefix = "HBserver_";
  const std::string suffix = ".log";
  return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string RotateLog(std::time_t now) {
  std::tm t = LocalTime(now);
  // For example, 3 March at 14:05 gives HBserver_03-03_1405; later tries within that minute add _2
  // up to _999.
  std::string base = FormatText("HBserver_%02d-%02d_%02d%02d", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
  for (int n = 1; n <= kMaxCollisionSuffix; ++n) {
    std::string name = n == 1 ? base + ".log" : FormatText("%s_%d.log", base.c_str(), n);
    // RENAME_NOREPLACE fails with EEXIST rather than overwrite a copy; any other error, such as no
    // log to move, ends with an empty name.
    if (::renameat2(AT_FDCWD, kLogPath, AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return name;
    if (errno != EEXIST) return {};
  }
  return {};
}

int PurgeLogCopies(std::time_t now) {
  int deleted = 0;
  for (const std::string& name : fs::ListSorted(".")) {
    if (!IsLogCopyName(name)) continue;
    struct stat st;
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Only regular files with the prefix and suffix are deleted; the count includes only unlinks
    // that succeeded.
    if (now - st.st_mtime > kLogCopyAge && ::unlink(name.c_str()) == 0) ++deleted;
  }
  return deleted;
}
