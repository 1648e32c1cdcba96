#include "imaging/driver_cab.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "platform/fs.h"

namespace {

// Moves what was unpacked into `to`: regular files, and folders made anew or merged with
// those there. Nothing moves as or through a link, nothing replaces a folder; what is not
// moved stays in the unpacking folder and is removed with it. Only the unpacking folder's
// own tree is read: the extractor's report of what it wrote is never acted on, since an
// entry's name can make it name any file.
int MoveTree(const std::string& from, const std::string& to) {
  int refused = 0;
  for (const std::string& name : fs::ListSorted(from)) {
    const std::string source = from + "/" + name;
    const std::string target = to + "/" + name;
    struct stat s, t;
    if (::lstat(source.c_str(), &s) != 0) continue;
    const bool exists = ::lstat(target.c_str(), &t) == 0;
    if (S_ISDIR(s.st_mode) && ((exists && S_ISDIR(t.st_mode)) || (!exists && ::mkdir(target.c_str(), 0755) == 0))) {
      refused += MoveTree(source, target);
      continue;
    }
    if (S_ISREG(s.st_mode) && (!exists || !S_ISDIR(t.st_mode)) && ::rename(source.c_str(), target.c_str()) == 0) {
      continue;
    }
    ++refused;
    WriteLogF(0, "  Refused %s: %s\n", source.c_str(),
              S_ISDIR(s.st_mode) || S_ISREG(s.st_mode) ? (target + " is in the way").c_str() : "not a file or folder");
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
  struct stat st;
  const bool made = ::lstat(target.c_str(), &st) != 0;
  if (made ? ::mkdir(target.c_str(), 0755) != 0 : !S_ISDIR(st.st_mode)) {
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
    refused = MoveTree(staging, target);
  } else {
    WriteLogF(0, "  Cannot expand %s: cabextract %s (%s)\n", cab.c_str(),
              code == kExecNotStarted ? "could not be started" : FormatText("ended with %d", code).c_str(),
              FirstErrorLine(output).c_str());
  }
  RemoveTree(staging);
  if (made && code != 0) ::rmdir(target.c_str());
  return code == 0 && refused == 0;
}
