// hbserver updates: the updates window for a bench without a console. Lists the rows and the
// status line as the window shows them; with --apply downloads the recommended rows, or the
// rows named, as its Update button does.
#include "updates/updates_command.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/command_folder.h"
#include "foundation/hosts.h"
#include "foundation/internet.h"
#include "foundation/internet_settings.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "platform/console.h"
#include "updates/installer.h"
#include "updates/update_catalogue.h"
#include "updates/updates_settings.h"
#include "updates/updates_window.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kUsage = "usage: hbserver updates [--folder DIR] [--apply [NAME...]]\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "updates: %s\n%s", why.c_str(), kUsage);
  return kExitUsage;
}

// The boxes of the downloads go to stderr; questions take their safe default.
class CommandConsole : public Console {
 public:
  void SetTitle(const std::string&) override {}
  void SetStatus(const std::string&) override {}
  void Notify(const std::string& title, const std::string& text) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  }
  Answer Ask(const std::string& title, const std::string& text, Buttons, Answer safe_default) override {
    Notify(title, text);
    return safe_default;
  }
  void SetMenuCheck(int, bool) override {}
  void SetMenuGrey(int, bool) override {}
  void PanelChanged(const std::string&) override {}
  void OpenDocument(const std::string&) override {}
};

struct Arguments {
  std::string folder;
  bool apply = false;
  std::vector<std::string> names;
};

std::string ParseArguments(int argc, char** argv, Arguments& args) {
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--folder") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return "--folder needs a value";
      args.folder = argv[++i];
    } else if (a == "--apply") {
      args.apply = true;
    } else if (!a.empty() && a[0] == '-') {
      return "unknown option " + a;
    } else if (!args.apply) {
      return "names follow --apply";
    } else if (std::find(args.names.begin(), args.names.end(), a) == args.names.end()) {
      args.names.push_back(a);
    }
  }
  return {};
}

// The rows to download: the recommended ones, or those whose display names are given. False
// with `unknown` set when a name is not listed.
bool ChosenRows(const UpdatesList& list, const std::vector<std::string>& names, std::vector<size_t>& rows,
                std::string& unknown) {
  if (names.empty()) {
    for (size_t i = 0; i < list.line_rows.size(); ++i) {
      if (i < list.preselected.size() && list.preselected[i]) rows.push_back(list.line_rows[i]);
    }
    return true;
  }
  for (const std::string& name : names) {
    auto line = std::find_if(list.line_rows.begin(), list.line_rows.end(),
                             [&](size_t row) { return list.rows[row].display == name; });
    if (line == list.line_rows.end()) {
      unknown = name;
      return false;
    }
    rows.push_back(*line);
  }
  return true;
}

int Run(const Arguments& args) {
  // The settings start-up reads before its connection test.
  LoadHBServerINI();
  LoadUpdatesSettings();
  LoadHosts();
  LoadInternetSettings();
  if (TestForInternetConnection(false) != 1) {
    std::fprintf(stderr, "%s: %s\n", kNoConnectionTitle, kNoConnectionText);
    return 1;
  }
  const UpdatesList list = CheckForUpdates();
  for (const std::string& line : list.lines) std::printf("%s\n", line.c_str());
  std::printf("%s\n", list.status.c_str());
  std::fflush(stdout);
  if (!args.apply) return 0;

  std::vector<size_t> rows;
  std::string unknown;
  if (!ChosenRows(list, args.names, rows, unknown)) {
    std::fprintf(stderr, "updates: no row named %s is listed; nothing was downloaded\n", unknown.c_str());
    return 1;
  }
  const UpdatesOutcome outcome = ApplyUpdates(list, rows, [](const std::string& progress) {
    std::printf("%s\n", progress.c_str());
    std::fflush(stdout);
  });
  std::printf("Updates Complete\n");
  if (outcome.run_installer) {
    std::fflush(stdout);
    // The window's texts: the hand-over only once the installer runs.
    if (RunInstaller()) {
      std::printf("Installing updates via Setup\n");
    } else {
      std::printf("Setup could not be started (see HBserver.log).\n");
    }
    return 1;
  }
  return outcome.in_place == outcome.chosen ? 0 : 1;
}

}  // namespace

int RunUpdatesCommand(int argc, char** argv) {
  Arguments args;
  std::string error = ParseArguments(argc, argv, args);
  if (!error.empty()) return Usage(error);
  if (!EnterCommandFolder(args.folder, error)) {
    std::fprintf(stderr, "updates: %s\n", error.c_str());
    return kExitUsage;
  }
  static CommandConsole console;
  SetConsole(&console);
  // The folder's log belongs to a server that may be running: the lines are appended whole.
  HoldLog();
  const int code = Run(args);
  std::fflush(stdout);
  AppendHeldLog();
  return code;
}
