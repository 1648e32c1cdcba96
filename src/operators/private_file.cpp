/*
 * Writes and reads private files with plain POSIX calls after fs::Resolve. SavePrivateFile writes
 * a hidden temporary file beside the target, flushes it and renames it over the target, removing
 * the temporary on any failure. ReadFileStart opens without blocking, refuses anything but a
 * regular file, then reads up to a limit.
 */
#include "operators/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/fs.h"

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write cut short by a signal is retried; a write of zero bytes counts as a failure so the
    // loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool SavePrivateFile(const std::string& path, const std::string& bytes) {
  std::string target = fs::Resolve(path);
  auto slash = target.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // For "/srv/config/login.pass" this gives "/srv/config/.login.pass.XXXXXX". It is in the same
  // folder because rename works only within one file system.
  std::string temp = folder + "." + name + ".XXXXXX";
  std::vector<char> temp_name(temp.begin(), temp.end());
  temp_name.push_back('\0');
  int fd = ::mkostemp(temp_name.data(), O_CLOEXEC);  // made 0600
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // A failing close also fails the save, since a delayed write error can show up only there.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp_name.data(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp_name.data());
  return ok;
}

bool ReadFileStart(const std::string& path, size_t limit, std::string& bytes) {
  // O_NONBLOCK keeps open from hanging on a FIFO with no writer; it is cleared once fstat shows a
  // regular file.
  int fd = ::open(fs::Resolve(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  bytes.assign(limit, '\0');
  size_t done = 0;
  bool ok = true;
  while (done < limit) {
    ssize_t n = ::read(fd, bytes.data() + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    // A read error makes the result false but keeps the bytes read so far; a read of zero means
    // end of file.
    if (n < 0) ok = false;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return ok;
}
