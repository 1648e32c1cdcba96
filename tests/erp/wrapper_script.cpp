#include "erp/wrapper_script.h"

#include <sys/stat.h>

#include "platform/fs.h"

namespace {

// "wrapper-args.txt" keeps every run's argument line. "wrapper.busy" is made for the length of a run: a second run finding it notes an overlap.
constexpr const char* kScript = R"(#!/bin/sh
log="ERP/MakorWrapper/logs/$(date +%Y-%m-%d).log"
mkdir -p ERP/MakorWrapper/logs
mkdir wrapper.busy 2>/dev/null || echo overlap >> overlap.txt
args="args:"
for a in "$@"; do args="$args [$a]"; done
echo "$args" >> wrapper-args.txt
{
  echo "$args"
  [ -f canned.txt ] && cat canned.txt
} >> "$log"
sleep 0.05
rmdir wrapper.busy 2>/dev/null
exit 0
)";

}  // namespace

std::string InstallWrapperScript(const std::string& folder) {
  std::string path = folder + "/tools/makor-wrapper.sh";
  fs::CreateDirectories(folder + "/tools");
  fs::SaveFile(path, kScript);
  ::chmod(path.c_str(), 0755);
  return "[PROGRAMS]\nMAKOR_WRAPPER = \"" + path + "\"\n";
}
