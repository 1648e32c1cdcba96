/*
 * Implements two command-line verbs. run-script parses its options, enters the chosen folder,
 * loads ERP settings and runs one script through ParseScript under a time limit. check-script
 * prints the faults of each named file. Usage errors print the reason and the usage text to stderr
 * and give exit code 2, while run faults give 1. Parsing starts at argv[2], past the program and
 * the verb.
 */
#include "erp/script_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "erp/erp_settings.h"
#include "erp/script_engine.h"
#include "foundation/command_folder.h"
#include "foundation/log.h"
#include "platform/state.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kRunUsage = "usage: hbserver run-script [--folder DIR] [--limit-seconds N] NAME\n";
constexpr const char* kCheckUsage = "usage: hbserver check-script FILE...\n";

// Prints "verb: why" followed by the usage, and returns the usage exit code so callers can return
// it directly.
int Usage(const char* verb, const std::string& why, const char* usage) {
  std::fprintf(stderr, "%s: %s\n%s", verb, why.c_str(), usage);
  return kExitUsage;
}

struct RunArguments {
  std::string folder, name;
  // Matches the ScriptLimits default when --limit-seconds is not given.
  int64_t seconds = 120;
};

std::string ParseRunArguments(int argc, char** argv, RunArguments& args) {
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--folder" || a == "--limit-seconds") {
      // An option given last, or followed by an empty argument, is refused rather than read past
      // argv.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return a + " needs a value";
      std::string value = argv[++i];
      if (a == "--folder") {
        args.folder = value;
        continue;
      }
      char* end = nullptr;
      long long seconds = std::strtoll(value.c_str(), &end, 10);
      // strtoll must consume the whole value: "30" gives 30, "30s" stops at 's' and is refused,
      // and 0 or a negative number is refused.
      if (*end != '\0' || seconds < 1) return "--limit-seconds needs a whole number of seconds above 0";
      args.seconds = seconds;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else if (!args.name.empty()) {
      return "one script at a time";
    } else {
      args.name = a;
    }
  }
  return args.name.empty() ? "no script named" : std::string();
}

}  // namespace

int RunScriptCommand(int argc, char** argv) {
  RunArguments args;
  std::string error = ParseRunArguments(argc, argv, args);
  if (!error.empty()) return Usage("run-script", error, kRunUsage);
  // On failure EnterCommandFolder fills `error`, which is reported without the usage text but with
  // the same exit code.
  if (!EnterCommandFolder(args.folder, error)) {
    std::fprintf(stderr, "run-script: %s\n", error.c_str());
    return kExitUsage;
  }
  // The folder's log belongs to the server, which may be running: this run's lines are
  // kept and appended at the end rather than starting the log anew.
  HoldLog();
  LoadERPSettings();
  ScriptDevice device;
  ScriptLimits limits;
  limits.seconds = args.seconds;
  // The device keeps its default test-run slot and null system, so this runs as a test run with
  // empty device values.
  ScriptOutcome outcome = ParseScript(args.name, device, limits);
  AppendHeldLog();
  for (const std::string& fault : outcome.errors) std::fprintf(stderr, "%s\n", fault.c_str());
  std::printf("%s: %s; debug log %s/%s\n", args.name.c_str(), outcome.completed ? "ran to its end" : "stopped",
              State().server_folder.c_str(), "http_script_debug.txt");
  // Exit 0 needs both a run to its end and no fault lines; a script ended by EXIT_SCRIPT still
  // counts as completed.
  return outcome.completed && outcome.errors.empty() ? 0 : 1;
}

int CheckScriptCommand(int argc, char** argv) {
  if (argc < 3) return Usage("check-script", "no script file named", kCheckUsage);
  bool any = false;
  for (int i = 2; i < argc; ++i) {
    // Every file is checked even after an earlier one had faults; an unreadable file yields one
    // fault line of its own.
    for (const std::string& fault : CheckScript(argv[i])) {
      std::printf("%s\n", fault.c_str());
      any = true;
    }
  }
  return any ? 1 : 0;
}
