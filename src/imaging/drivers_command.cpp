#include "imaging/drivers_command.h"

#include <cstdio>

int RunDriversCommand(int, char**) {
  std::fprintf(stderr, "hbserver drivers: not available yet\n");
  return 2;
}
