/*
 * Stages a large file beside its target. The constructor creates a hidden temporary with mkostemp,
 * Write appends to it, and Commit flushes, closes and renames it over the target. The destructor
 * removes the temporary unless Commit succeeded. fd_ of -1 means no file is open, and error_ keeps
 * the errno of the first failing step in Commit.
 */
#include "updates/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

StagedFile::StagedFile(std::string target) : target_(std::move(target)) {
  size_t slash = target_.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // For example, "/a/b.exe" gives the pattern "/a/.b.exe.XXXXXX".
  std::string pattern = folder + "." + name + ".XXXXXX";
  // mkostemp rewrites the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  temp_ = buffer.data();
  // Clients read these files from the share; mkostemp's 0600 would lock them out.
  ::fchmod(fd_, 0644);
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
}

bool StagedFile::Write(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool StagedFile::Commit() {
  if (fd_ < 0) return false;
  // Flushing before the rename means the name never points at bytes still unwritten.
  bool flushed = ::fsync(fd_) == 0;
  if (!flushed) error_ = errno;
  int closed = ::close(fd_);
  // Marked closed before the rename, so neither the destructor nor a second Commit closes it
  // again.
  fd_ = -1;
  // A close error is recorded only when fsync succeeded, keeping the first errno.
  if (closed != 0 && flushed) {
    error_ = errno;
    flushed = false;
  }
  if (!flushed) return false;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
    return false;
  }
  committed_ = true;
  return true;
}
