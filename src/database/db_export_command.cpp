#include "database/db_export_command.h"

#include <cstdio>

int RunDbExport(int, char**) {
  std::fprintf(stderr, "hbserver db-export: not available\n");
  return 2;
}
