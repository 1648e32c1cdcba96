#include "updates/updates_command.h"

#include <cstdio>

int RunUpdatesCommand(int, char**) {
  std::fprintf(stderr, "hbserver updates: not available yet\n");
  return 2;
}
