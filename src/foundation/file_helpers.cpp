/*
 * Wraps the fs helpers for folders and sizes, and deletes files by name and age. Each given path
 * is resolved once through fs::Resolve before any system call.
 */
#include "foundation/file_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"

bool MakeDirectories(const std::string& path) { return fs::CreateDirectories(path); }

uint64_t GetFileSize64(const std::string& path) {
  struct stat st;
  // Folders, other non-regular entries and failed stat calls all give 0.
  if (::stat(fs::Resolve(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_size);
}

namespace {

int PurgeResolved(const std::string& folder, const std::string& pattern, std::time_t before, bool recurse) {
  struct stat folder_st;
  // A missing folder or a path that is not a folder gives 0 before anything is deleted.
  if (::stat(folder.c_str(), &folder_st) != 0 || !S_ISDIR(folder_st.st_mode)) return 0;
  int ok = 1;
  for (const std::string& name : fs::ListSorted(folder)) {
    std::string path = folder + "/" + name;
    struct stat st;
    // lstat judges a link as itself: a link to a folder is not entered, and a matching link is
    // removed rather than its target.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // A failed subfolder only marks the result; the loop goes on with the remaining entries.
      if (recurse && name.find('.') == std::string::npos && !PurgeResolved(path, pattern, before, recurse)) {
        ok = 0;
      }
      continue;
    }
    if (!pattern.empty() && name.find(pattern) == std::string::npos) continue;
    // A file whose st_mtime equals `before` is kept, as only strictly older files are deleted.
    if (before != -1 && st.st_mtime >= before) continue;
    if (::unlink(path.c_str()) != 0) ok = 0;
  }
  return ok;
}

}  // namespace

int PurgeFiles(const std::string& folder, const std::string& pattern, std::time_t before, bool recurse) {
  return PurgeResolved(fs::Resolve(folder), pattern, before, recurse);
}
