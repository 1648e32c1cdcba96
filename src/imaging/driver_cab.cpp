#include "imaging/driver_cab.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "platform/fs.h"

namespace {

constexpr const char* kExtracting = "  extracting ";

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

bool Below(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool HasDotDot(const std::string& path) {
  for (const std::string& name : fs::SplitComponents(path)) {
    if (name == "..") return true;
  }
  return false;
}

// The paths cabextract says it wrote. Each must lie in `staging`; one that does not is
// removed (a regular file only) and counted as refused.
int RefuseEscapes(const std::string& output, const std::string& staging, const std::string& cab_text) {
  const std::string real_staging = RealPath(staging);
  int refused = 0;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, std::string(kExtracting).size(), kExtracting) != 0) continue;
    std::string path = line.substr(std::string(kExtracting).size());
    std::string real = RealPath(path);
    bool inside = Below(path, staging) && !HasDotDot(path) && (real.empty() || Below(real, real_staging));
    if (inside) continue;
    ++refused;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    WriteLogF(0, "  Refused %s of %s: outside the folder it is expanded into\n", path.c_str(), cab_text.c_str());
  }
  return refused;
}

// Moves the unpacked tree into `to`, never through a link and never over a folder.
int MoveTree(const std::string& from, const std::string& to) {
  int refused = 0;
  for (const std::string& name : fs::ListSorted(from)) {
    std::string source = from + "/" + name;
    std::string target = to + "/" + name;
    struct stat s, t;
    if (::lstat(source.c_str(), &s) != 0) continue;
    bool exists = ::lstat(target.c_str(), &t) == 0;
    if (S_ISDIR(s.st_mode) && exists && S_ISDIR(t.st_mode)) {
      refused += MoveTree(source, target);
      continue;
    }
    bool movable = (S_ISDIR(s.st_mode) && !exists) || (S_ISREG(s.st_mode) && (!exists || !S_ISDIR(t.st_mode)));
    if (movable && ::rename(source.c_str(), target.c_str()) == 0) continue;
    ++refused;
    WriteLogF(0, "  Refused %s: %s is in the way\n", source.c_str(), target.c_str());
  }
  return refused;
}

void RemoveTree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    for (const std::string& name : fs::ListSorted(path)) RemoveTree(path + "/" + name);
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

// The first line of cabextract's complaint, for the log.
std::string FirstErrorLine(const std::string& output) {
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (line.find("rror") != std::string::npos || line.find("not a") != std::string::npos) return line;
    start = end + 1;
  }
  return "no files";
}

}  // namespace

bool ExpandCabFile(const std::string& cab, const std::string& target) {
  bool made = !fs::IsDirectory(target);
  if (!fs::CreateDirectories(target)) {
    WriteLogF(0, "  Cannot create %s to expand %s\n", target.c_str(), cab.c_str());
    return false;
  }
  std::string pattern = target + "/.cabextract-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    WriteLogF(0, "  Cannot create a folder in %s to expand %s\n", target.c_str(), cab.c_str());
    return false;
  }
  const std::string staging = name.data();
  std::string output;
  int code = ExecuteProgramOutput({"cabextract", "-d", staging, cab}, -1, output);
  int refused = 0;
  if (code == 0) {
    refused = RefuseEscapes(output, staging, cab) + MoveTree(staging, target);
  } else {
    WriteLogF(0, "  Cannot expand %s: cabextract %s (%s)\n", cab.c_str(),
              code == kExecNotStarted ? "could not be started" : FormatText("ended with %d", code).c_str(),
              FirstErrorLine(output).c_str());
  }
  RemoveTree(staging);
  if (made && code != 0) ::rmdir(target.c_str());
  return code == 0 && refused == 0;
}
