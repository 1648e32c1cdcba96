#include "support/child_list.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/fs.h"

std::string ChildList() {
  std::string all;
  for (const std::string& pid : fs::ListSorted("/proc")) {
    std::string stat;
    if (pid.find_first_not_of("0123456789") != std::string::npos || !fs::ReadFile("/proc/" + pid + "/stat", stat)) {
      continue;
    }
    // The command name may hold blanks: the state and parent follow its last ')'.
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 > stat.size()) continue;
    char state = stat[close + 2];
    if (std::atol(stat.c_str() + close + 4) == ::getpid()) all += pid + " " + state + "\n";
  }
  return all;
}
