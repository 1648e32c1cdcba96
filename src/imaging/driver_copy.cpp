// CopyFolderTree: a package folder copied into the repository, file times kept (the package
// time of the copy, read again by a reindex, is the source's).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/file_helpers.h"
#include "foundation/log.h"
#include "imaging/driver_import.h"
#include "platform/fs.h"

namespace {

enum class Side { kNone, kSource, kTarget };

// Copies one file, overwriting; never writes through a link at the target. Returns 0 or the
// error number, with the side that failed.
int CopyFileBytes(const std::string& from, const std::string& to, Side& side) {
  side = Side::kSource;
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st;
  if (::fstat(in, &st) != 0) {
    int error = errno;
    ::close(in);
    return error;
  }
  side = Side::kTarget;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (out < 0) {
    int error = errno;
    ::close(in);
    return error;
  }
  int error = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      side = Side::kSource;
      error = errno;
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        error = errno;
        break;
      }
      done += w;
    }
    if (error != 0) break;
  }
  if (error == 0) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
  }
  if (::close(out) != 0 && error == 0) error = errno;
  ::close(in);
  if (error == 0) side = Side::kNone;
  return error;
}

struct Copy {
  std::string top;  // the top target, so that a target inside the source is not copied
  int failures = 0;  // into itself without end

  bool IsTop(const struct stat& folder) const {
    struct stat st;
    return ::stat(top.c_str(), &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino;
  }
};

void CopyFile(const std::string& from, const std::string& to, const std::string& from_text,
              const std::string& to_text, const std::string& to_folder_text, Copy& copy) {
  Side side;
  int error = CopyFileBytes(from, to, side);
  if (error == 0) return;
  if (error == ENOENT && side == Side::kTarget) {
    MakeDirectories(to_folder_text);
    error = CopyFileBytes(from, to, side);
    if (error == 0) return;
    ++copy.failures;
    WriteLogF(0, "  from '%s'  to  '%s'    - FAILED reason#2 %d\n", from_text.c_str(), to_text.c_str(), error);
    return;
  }
  ++copy.failures;
  WriteLogF(0, "  from '%s'  to  '%s' - FAILED reason %d\n", from_text.c_str(), to_text.c_str(), error);
}

void CopyTree(const std::string& from, const std::string& to, const std::string& from_text,
              const std::string& to_text, Copy& copy) {
  WriteLog("\nCopy from:  " + from_text + "\\*.*" + "\nCopy to:  " + to_text + "\n", 0);
  for (const std::string& name : fs::ListSorted(from)) {
    if (name.find('\\') != std::string::npos) {
      WriteLogF(0, "  Skipped %s\\%s: a name holding \"\\\" cannot be kept in the repository\n", from_text.c_str(),
                name.c_str());
      continue;
    }
    const std::string source = from + "/" + name;
    const std::string target = to + "/" + name;
    const std::string source_text = from_text + "\\" + name;
    const std::string target_text = to_text + "\\" + name;
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (name[0] == '.') continue;
      if (copy.IsTop(st)) continue;
      MakeDirectories(target_text);
      CopyTree(source, target, source_text, target_text, copy);
      continue;
    }
    // A link is copied as the file it names; a link to a folder is not followed.
    if (S_ISLNK(st.st_mode) && (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) continue;
    if (!S_ISREG(st.st_mode)) continue;
    CopyFile(source, target, source_text, target_text, to_text, copy);
  }
}

}  // namespace

int CopyFolderTree(const std::string& source, const std::string& source_text, const std::string& target) {
  Copy copy;
  copy.top = fs::Resolve(target);
  CopyTree(source, copy.top, source_text, target, copy);
  return copy.failures;
}
