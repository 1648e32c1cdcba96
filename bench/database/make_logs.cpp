// db_bench_logs FOLDER N: N certified device logs "DEV-000001.log"... in FOLDER, each of its
// own system "SYS-000001" with its system XML, as db-export's benchmark reads them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export_logs_fixture.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: db_bench_logs FOLDER N\n");
    return 2;
  }
  int count = std::atoi(argv[2]);
  for (int i = 1; i <= count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%06d", i);
    WriteExportLog(argv[1], std::string("DEV-") + number, std::string("SYS-") + number);
  }
  return 0;
}
