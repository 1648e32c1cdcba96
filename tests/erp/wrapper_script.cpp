#include "erp/wrapper_script.h"

#include <sys/stat.h>

#include "platform/fs.h"

namespace {

// "wrapper-args.txt" keeps every run's argument line. A run that finds another run's batch file
// beside its own, or another run's "wrapper.busy", notes an overlap: the server writes a run's
// batch file before starting it and removes it only after the run's log was read.
constexpr const char* kScript = R"sh(#!/bin/sh
log="ERP/MakorWrapper/logs/$(date +%Y-%m-%d).log"
mkdir -p ERP/MakorWrapper/logs
mkdir wrapper.busy 2>/dev/null || echo overlap >> overlap.txt
[ "$(ls ERP/MakorWrapper/*.bat 2>/dev/null | wc -l)" -gt 1 ] && echo overlap >> overlap.txt
args="args:"
for a in "$@"; do args="$args [$a]"; done
echo "$args" >> wrapper-args.txt
{
  echo "$args"
  [ -f canned.txt ] && cat canned.txt
} >> "$log"
rmdir wrapper.busy 2>/dev/null
exit 0
)sh";

}  // namespace

std::string InstallWrapperScript(const std::string& folder) {
  std::string path = folder + "/tools/makor-wrapper.sh";
  fs::CreateDirectories(folder + "/tools");
  fs::SaveFile(path, kScript);
  ::chmod(path.c_str(), 0755);
  return "[PROGRAMS]\nMAKOR_WRAPPER = \"" + path + "\"\n";
}
