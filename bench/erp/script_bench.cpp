// Runs one script many times through the interpreter in this process (the file read, the
// log lines and every line as a server run does them) and prints the time and the result.
// Usage: script_bench SCRIPT_LINES_FILE RUNS
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "erp/script_engine.h"
#include "erp/script_file.h"
#include "platform/fs.h"
#include "reports/report_records.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: script_bench SCRIPT_LINES_FILE RUNS\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  ScriptFile file;
  for (std::string line; std::getline(in, line);) file.lines.push_back(line);
  int runs = std::atoi(argv[2]);
  char folder[] = "/tmp/hb-bench-script.XXXXXX";
  if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) return 1;
  fs::CreateDirectories("scripts");
  fs::SaveFile("scripts/bench.api", FormatScriptFile(file));

  report_system_struct sys;
  sys.manufacturer = "Google";
  sys.product_name = "Chromebook 14";
  sys.serial_number = "SN123";
  sys.asset_id = "A1";
  sys.user_fields.push_back({"Job", "", 16});
  ScriptDevice device;
  device.slot = 0;
  device.system = &sys;
  auto start = std::chrono::steady_clock::now();
  int completed = 0;
  for (int i = 0; i < runs; ++i) completed += ParseScript("bench", device).completed;
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("hbserver interpreter: %d runs (%d completed) in %.1f ms (%.1f us per run); Job = %s\n", runs, completed,
              ms, 1000.0 * ms / runs, sys.user_fields[0].value.c_str());
  std::string cleanup = std::string("rm -rf ") + folder;
  return std::system(cleanup.c_str()) == 0 && completed == runs ? 0 : 1;
}
