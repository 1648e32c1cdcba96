// hbserver: the bench server. Parses its options, moves into the server folder and runs
// start-up; the console thread then serves posted work until the process ends.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/headless_console.h"
#include "foundation/parts.h"
#include "foundation/shutdown.h"
#include "foundation/startup.h"
#include "netboot/register.h"
#include "netboot/tftp_register.h"
#include "platform/console.h"
#include "platform/main_loop.h"
#include "platform/signals.h"
#include "platform/state.h"

namespace {

// Puts the program together: each subsystem fills its entries of the start-up interface.
void RegisterParts() {
  RegisterNetboot(GetParts());
  RegisterTftp(GetParts());
}

void PrintHelp() {
  std::printf(
      "Usage: hbserver [options]\n"
      "  --folder DIR    server folder to run in (default: the current folder)\n"
      "  --headless      no console; boxes are logged and take their safe default\n"
      "  -minimaltitle   short window title\n"
      "  --help          this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  PrepareSignals();
  SetRelaunchArguments(argc, argv);

  std::vector<std::string> switches;
  std::string folder;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else {
      switches.push_back(a);
    }
  }
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "hbserver: cannot enter %s: %s\n", folder.c_str(), std::strerror(errno));
    return 2;
  }
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    std::fprintf(stderr, "hbserver: cannot read the current folder\n");
    return 2;
  }
  ProcessState& state = State();
  state.server_folder = cwd;
  state.headless = headless;

  static HeadlessConsole headless_console;
  SetConsole(&headless_console);

  StartSignalThread([](int) {
    std::thread([] { ShutdownServer(false); }).detach();
  });

  RegisterParts();
  InitServer(switches);
  RunMainLoop();
  return 1;
}
