// Downloaded ".zip" archives: any bytes must unpack (or fail) without a crash and without
// a single file or folder appearing outside the target folder.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fs.h"
#include "updates/unzip_update.h"

namespace {

void RemoveTree(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") RemoveTree(path + "/" + name);
  }
  ::closedir(dir);
  ::rmdir(path.c_str());
}

// The work folder holds only the archive, the log and the target folder "out"; the target
// sits one level down so that a ".." entry would show up beside it. It is the current
// folder only while an input runs: libFuzzer keeps its corpus by relative paths.
std::string work_folder;

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) std::abort();
  return buffer;
}

void EnterWorkFolder() {
  if (work_folder.empty()) {
    char pattern[] = "/tmp/hbfuzz-unzip.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    work_folder = pattern;
    std::atexit([] { RemoveTree(work_folder); });
  }
  if (::chdir(work_folder.c_str()) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string start_folder = CurrentFolder();
  EnterWorkFolder();
  if (!fs::SaveFile("archive.zip", std::string(reinterpret_cast<const char*>(data), size))) std::abort();
  fs::CreateDirectories("out/inner");
  UnzipUpdate("archive.zip", "out/inner");
  for (const std::string& name : fs::ListSorted(".")) {
    if (name != "archive.zip" && name != "out" && name != "HBserver.log") __builtin_trap();
  }
  for (const std::string& name : fs::ListSorted("out")) {
    if (name != "inner") __builtin_trap();
  }
  RemoveTree("out");
  ::unlink("HBserver.log");
  if (::chdir(start_folder.c_str()) != 0) std::abort();
  return 0;
}
