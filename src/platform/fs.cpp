/*
 * Maps Windows-form path texts onto the Linux file system, and reads, writes and lists files
 * through that mapping. Resolve walks a path one name at a time. It keeps the exact name when it
 * exists and otherwise takes the first case-insensitive match from ListSorted, and the public
 * read, write and stat helpers call it before touching the disk. ResolveUnder builds on it: it
 * refuses climbing components, then checks CanonicalPrefix of the target against that of the base.
 * Saves go through a temporary file and a rename, and reads open only regular files and bound how
 * much they take.
 */
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstddef>
#include <cstdlib>

namespace fs {

// Each `/` or `\` ends a name, and empty names from repeated, leading or trailing separators are
// dropped, so "a\\/b/" gives {"a","b"} and "" or "/" give an empty list.
std::vector<std::string> SplitComponents(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::optional<std::vector<std::string>> NamesBelow(const std::vector<std::string>& path,
                                                   const std::vector<std::string>& folder) {
  // A path no longer than the folder is the folder itself or lies elsewhere, so it is refused.
  if (path.size() <= folder.size()) return std::nullopt;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (!EqualsIgnoreCase(path[i], folder[i])) return std::nullopt;
  }
  // The trailing names keep the case they have in `path`: {"Config","Dhcp","a.ini"} under
  // {"config"} gives {"Dhcp","a.ini"}.
  return std::vector<std::string>(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end());
}

std::string JoinNames(const std::vector<std::string>& names, size_t from) {
  std::string text;
  // A separator goes in only after a non-empty prefix, so {"a","b","c"} from 1 gives "b/c", and a
  // `from` past the end gives "".
  for (size_t i = from; i < names.size(); ++i) text += (text.empty() ? "" : "/") + names[i];
  return text;
}

namespace {

// Uses lstat, so a symbolic link counts as existing even when its target does not, and Resolve
// keeps its exact name instead of searching.
bool LstatExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// An empty folder gives the bare name, and a trailing slash is not doubled, so Join("/", "etc")
// gives "/etc".
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// True for any name that starts with a letter and a colon, such as "C:" or "c:x".
bool IsDriveLetter(const std::string& component) {
  return component.size() >= 2 && std::isalpha(static_cast<unsigned char>(component[0])) &&
         component[1] == ':';
}

// Empty when realpath fails, as it does when a component is missing; realpath follows every link,
// which the containment check in ResolveUnder depends on.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

// The deepest existing ancestor of `path` in canonical form, with the rest appended, so
// that a path whose tail does not exist yet can still be checked for where it would land.
std::string CanonicalPrefix(const std::string& path) {
  std::string head = path;
  std::string tail;
  for (;;) {
    // An emptied head stands for ".". Example: for "/srv/data/new/f" where only /srv/data exists,
    // "f" and then "new" move onto tail, and the result is realpath("/srv/data") + "/new/f".
    std::string real = RealPath(head.empty() ? "." : head);
    if (!real.empty()) return tail.empty() ? real : Join(real, tail);
    size_t slash = head.find_last_of('/');
    std::string last = slash == std::string::npos ? head : head.substr(slash + 1);
    tail = tail.empty() ? last : Join(last, tail);
    // A relative name with no slash leaves head empty, so the next pass tries "."; a slash at
    // position 0 keeps "/" as head, so the walk stops at the root.
    if (slash == std::string::npos) {
      head.clear();
    } else if (slash == 0) {
      head.assign(1, '/');
    } else {
      head = head.substr(0, slash);
    }
  }
}

// Writes all of `bytes`, going on after interrupted or partial writes.
bool WriteAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      // EINTR retries the same chunk; any other error returns false and leaves the earlier bytes
      // written.
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Lengths are compared first so std::equal never reads past `b`; each byte is cast to unsigned
// char before tolower.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool EndsWithIgnoreCase(const std::string& text, const std::string& end) {
  // Compares only the last end.size() bytes, so an empty `end` matches any text.
  return text.size() >= end.size() && EqualsIgnoreCase(text.substr(text.size() - end.size()), end);
}

// A strict case-insensitive order: "abc" < "ABD", and a prefix sorts first, so "Ab" < "abc".
bool LessIgnoreCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Resolve(const std::string& text) {
  // Only a leading separator makes the path absolute; "C:" counts as an ordinary first name.
  bool absolute = !text.empty() && (text[0] == '/' || text[0] == '\\');
  std::string current = absolute ? "/" : "";
  bool matching = true;
  for (const std::string& part : SplitComponents(text)) {
    if (part == ".") continue;
    std::string exact = Join(current, part);
    // Once one name fails to match, `matching` stays false and later names are appended as given
    // without listing folders that cannot exist; ".." is appended literally.
    if (!matching || part == ".." || LstatExists(exact)) {
      current = exact;
      continue;
    }
    std::string found;
    // With several names differing only in case, the sorted order decides: "CONFIG" is found
    // before "Config" and "config".
    for (const std::string& name : ListSorted(current.empty() ? "." : current)) {
      if (EqualsIgnoreCase(name, part)) {
        found = name;
        break;
      }
    }
    // With no match, the given spelling is kept, so a file about to be created gets that name.
    if (found.empty()) {
      matching = false;
      current = exact;
    } else {
      current = Join(current, found);
    }
  }
  // An empty text, or one made only of "." and separators, names the current folder.
  if (current.empty()) return absolute ? "/" : ".";
  return current;
}

std::optional<std::string> ResolveUnder(const std::string& base, const std::string& text) {
  if (!text.empty() && (text[0] == '/' || text[0] == '\\')) return std::nullopt;
  std::vector<std::string> parts = SplitComponents(text);
  std::string relative;
  for (const std::string& part : parts) {
    if (part == "..") return std::nullopt;
    if (IsDriveLetter(part)) return std::nullopt;
    if (part == ".") continue;
    // "." parts are dropped and the rest joined with "/", so "a\.\b" becomes "a/b"; every check
    // here runs before any disk access.
    relative = relative.empty() ? part : relative + "/" + part;
  }
  std::string base_resolved = Resolve(base);
  if (relative.empty()) return base_resolved;
  // Case matching applies to the relative part inside the already resolved base.
  std::string resolved = Resolve(Join(base_resolved, relative));

  // Both sides are canonicalised the same way, so links that stay inside the base pass, while a
  // link whose target lies elsewhere gives a real_target outside real_base.
  std::string real_base = CanonicalPrefix(base_resolved);
  std::string real_target = CanonicalPrefix(resolved);
  // The target passes when it equals the base or starts with the base plus "/"; the slash keeps
  // "/srv/data2" from passing as inside "/srv/data", and a root base is compared with "/" alone.
  if (real_target != real_base &&
      real_target.compare(0, real_base.size() + 1, real_base == "/" ? "/" : real_base + "/") != 0) {
    return std::nullopt;
  }
  return resolved;
}

std::string CleanNamePart(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    unsigned char u = static_cast<unsigned char>(c);
    // Each replaced byte becomes one `_`, so the length is kept and bytes of 0x80 and above pass
    // through: "A/B:1" gives "A_B_1".
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
        c == '"' || c == '<' || c == '>' || c == '|') {
      out += '_';
    } else {
      out += c;
    }
  }
  // Checked after replacement, so "", "." and ".." become "_" while "..." stays.
  if (out.empty() || out == "." || out == "..") return "_";
  return out;
}

bool AppendFileSynced(const std::string& path, const std::string& bytes) {
  int fd = ::open(Resolve(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A close failure also counts, since write errors can be reported only there.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool SaveFile(const std::string& path, const std::string& bytes, unsigned mode) {
  std::string target = Resolve(path);
  auto slash = target.find_last_of('/');
  // The temporary file sits in the target's folder so the rename stays on one file system;
  // `folder` keeps its trailing slash, which Join does not double.
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = Join(folder, "." + name + ".XXXXXX");
  // mkostemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> temp_name(temp.begin(), temp.end());
  temp_name.push_back('\0');
  int fd = ::mkostemp(temp_name.data(), O_CLOEXEC);  // made 0600
  if (fd < 0) return false;
  // Some shares (vfat, CIFS) refuse modes: the file is then saved with the share's.
  if (mode != 0600) (void)::fchmod(fd, static_cast<mode_t>(mode));
  bool ok = WriteAll(fd, bytes);
  // The data is on disk before the rename, so a crash after the rename cannot leave a partial file
  // under `path`.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp_name.data(), target.c_str()) != 0) ok = false;
  // On any failure only the temporary file is removed; the target is replaced only by the rename.
  if (!ok) ::unlink(temp_name.data());
  return ok;
}

std::string ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // An LF already after a CR is left alone, so "a\r\nb\n" gives "a\r\nb\r\n", and a second pass
    // changes nothing.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string FromCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the CR of a pair is dropped: "a\r\r\n" gives "a\r\n", and a final CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

bool SaveText(const std::string& path, const std::string& text) {
  return SaveFile(path, ToCrLf(text));
}

namespace {

// A regular file opened for reading, without waiting on a FIFO or device; -1 otherwise.
int OpenRegular(const std::string& path, struct stat& st) {
  // O_NONBLOCK keeps the open from waiting for a writer on a FIFO.
  int fd = ::open(Resolve(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int flags = ::fcntl(fd, F_GETFL);
  // Blocking mode is restored only after fstat shows a regular file; any failure closes the
  // descriptor.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool ReadFile(const std::string& path, std::string& bytes, size_t limit) {
  struct stat st;
  int fd = OpenRegular(path, st);
  if (fd < 0) return false;
  // The size from fstat refuses a file that is too large before any read.
  if (static_cast<uintmax_t>(st.st_size) > limit) {
    ::close(fd);
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    // One byte past the limit is enough to tell a file that grew beyond it.
    const size_t room = limit - std::min(limit, bytes.size()) + 1;
    // Example: with a limit of 10 and nothing read, room is 11, so a file grown to 11 bytes ends
    // the loop with false.
    ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, room));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) {
      ::close(fd);
      return true;
    }
    bytes.append(chunk, static_cast<size_t>(n));
    if (bytes.size() > limit) break;
  }
  ::close(fd);
  // Every failure path empties `bytes`, so callers never get part of a file.
  bytes.clear();
  return false;
}

bool ReadFileStart(const std::string& path, size_t limit, std::string& bytes) {
  struct stat st;
  int fd = OpenRegular(path, st);
  if (fd < 0) return false;
  // The buffer is trimmed to what was read, so a file shorter than `limit` comes back whole with
  // true.
  bytes.assign(limit, '\0');
  size_t done = 0;
  bool ok = true;
  while (done < limit) {
    ssize_t n = ::read(fd, bytes.data() + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    // A read error keeps the bytes read so far but returns false.
    if (n < 0) ok = false;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return ok;
}

bool ReadText(const std::string& path, std::string& text, size_t limit) {
  std::string bytes;
  if (!ReadFile(path, bytes, limit)) return false;
  // `text` is changed only after a successful read.
  text = FromCrLf(bytes);
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  // stat follows links, so a broken link counts as missing here, unlike the lstat check inside
  // Resolve.
  return ::stat(Resolve(path).c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsNonEmptyFile(const std::string& path) {
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool IsPlainFileName(const std::string& name) {
  // Any ".." substring refuses the name, so "a..b" fails too; an empty name passes.
  return name.find_first_of("\\/") == std::string::npos && name.find("..") == std::string::npos;
}

bool CreateDirectories(const std::string& path) {
  std::string resolved = Resolve(path);
  // Resolve gives "." or "/" rather than an empty text, so index 0 exists.
  std::string current = resolved[0] == '/' ? "/" : "";
  for (const std::string& part : SplitComponents(resolved)) {
    current = Join(current, part);
    // Each prefix is made in turn; EEXIST is accepted even for a plain file, which the final
    // IsDirectory check then catches.
    if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return IsDirectory(resolved);
}

namespace {

void SortIgnoringCase(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Names equal ignoring case fall back to byte order, so "README" < "Readme" < "readme" and the
    // order is total.
    if (EqualsIgnoreCase(a, b)) return a < b;
    return LessIgnoreCase(a, b);
  });
}

}  // namespace

std::vector<std::string> ListSorted(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  SortIgnoringCase(names);
  return names;
}

std::vector<std::string> ListFileNamesWithExtension(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  // Neither this listing nor ListSorted calls Resolve, so `folder` must already match the disk's
  // case.
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  for (const std::string& name : ListSorted(folder)) {
    // `<=` skips a name that is only the extension.
    if (name.size() <= extension.size() || !EndsWithIgnoreCase(name, extension)) continue;
    struct stat st;
    // stat follows links, so links to regular files are kept.
    if (::stat((prefix + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(name.substr(0, name.size() - extension.size()));
  }
  // Sorted again because dropping the extension can change the order: "a.b.scr" sorts before
  // "a.scr", but "a" sorts before "a.b".
  SortIgnoringCase(names);
  return names;
}

}  // namespace fs
