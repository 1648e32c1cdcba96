/*
 * Runs the driver repository's import, reindex and search from the command line against a server
 * folder. RunDriversCommand parses the arguments, resolves the source folders against the caller's
 * folder and checks them, enters the command folder, and requires an override folder for import
 * and reindex. It then holds the log, runs the one verb and appends the held lines. Import and
 * reindex are refused with the busy message while such a job already runs; search loads the index
 * file and runs the panel's search with the panel's choices. Exit codes are 0 on success, 1 when
 * the work was not done whole, and 2 for usage errors and refusals.
 */
#include "imaging/drivers_command.h"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/command_folder.h"
#include "foundation/log.h"
#include "imaging/driver_import.h"
#include "imaging/driver_index.h"
#include "imaging/driver_index_file.h"
#include "imaging/driver_search.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr const char* kUsage =
    "usage: hbserver drivers [--folder DIR] import [--cab] FOLDER...\n"
    "       hbserver drivers [--folder DIR] reindex\n"
    "       hbserver drivers [--folder DIR] search TEXT [ARCH-CHOICE [OS-CHOICE]]\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "drivers: %s\n%s", why.c_str(), kUsage);
  return kExitUsage;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "drivers: %s\n", why.c_str());
  return kExitUsage;
}

struct Arguments {
  std::string folder;
  std::string verb;
  bool cab = false;
  std::vector<std::string> values;  // source folders, or the search text and choices
};

// argv[0] and argv[1] are the program and "drivers", so parsing starts at 2; options are read only
// until the verb, and after it every word is a value. For example, "--folder D search usb x64"
// sets folder D, verb search, and the values usb and x64.
std::string ParseArguments(int argc, char** argv, Arguments& args) {
  int i = 2;
  for (; i < argc && args.verb.empty(); ++i) {
    std::string a = argv[i];
    if (a == "--folder") {
      // An empty value is refused as well as a missing one.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return "--folder needs a value";
      args.folder = argv[++i];
    } else if (a == "import" || a == "reindex" || a == "search") {
      args.verb = a;
    } else {
      return "unknown " + std::string(a.size() > 1 && a[0] == '-' ? "option " : "verb ") + a;
    }
  }
  if (args.verb.empty()) return "import, reindex or search?";
  for (; i < argc; ++i) {
    std::string a = argv[i];
    // --cab counts only before the first source folder; after one, it is an unknown option.
    if (args.verb == "import" && a == "--cab" && args.values.empty()) {
      args.cab = true;
    } else if (args.verb == "import" && a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      args.values.push_back(a);
    }
  }
  if (args.verb == "import" && args.values.empty()) return "no source folder named";
  if (args.verb == "reindex" && !args.values.empty()) return "reindex takes no arguments";
  if (args.verb == "search" && (args.values.empty() || args.values.size() > 3)) {
    return "search takes a text and up to two choices";
  }
  return {};
}

// A source folder must be a folder whose names can be read.
std::string UnreadableFolder(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  // The reason is the system's text for errno as opendir left it.
  if (dir == nullptr) return std::strerror(errno);
  ::closedir(dir);
  return {};
}

// The panel's choice named `given` (ignoring case), or "" with `error` listing the choices.
std::string Choice(const std::vector<std::string>& choices, const std::string& given, const char* what,
                   std::string& error) {
  // Matching ignores case but needs the whole choice: "X64 (64 BIT)" matches, "x64" does not.
  for (const std::string& choice : choices) {
    if (fs::EqualsIgnoreCase(choice, given)) return choice;
  }
  error = "unknown " + std::string(what) + " choice \"" + given + "\"; choose one of:";
  for (const std::string& choice : choices) error += " \"" + choice + "\"";
  return {};
}

// The index of the folder, read by start-up's loader; a short file is said on stderr. False
// when the file is there but cannot be read.
bool LoadIndex() {
  auto index = std::make_shared<DriverIndex>();
  int short_by = 0;
  const DriverIndexFileState state = ReadDriverIndexFile(*index, &short_by);
  // A short file is still published as far as it goes, so the search runs over the records it
  // holds.
  if (short_by > 0) {
    std::fprintf(stderr, "drivers: %s holds %d records fewer than its COUNT; loaded the %zu it holds\n",
                 kDriverIndexPath, short_by, index->records.size());
  }
  PublishDriverIndex(std::move(index));
  // Only an unreadable file counts as a failure; the index is published either way.
  return state != DriverIndexFileState::kUnreadable;
}

// A run that could not do its work, on stderr.
int Failed(const std::string& why) {
  std::fprintf(stderr, "drivers: %s\n", why.c_str());
  return kExitFailed;
}

constexpr const char* kBusy = "an import or reindex of this folder is already running (here or in its server)";

void PrintProgress(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

int Report(const DriverRunSummary& summary, const char* what) {
  std::printf("%d %s", summary.records, what);
  if (summary.cab_failures > 0) std::printf(", %d CAB files not expanded", summary.cab_failures);
  if (summary.copy_failures > 0) std::printf(", %d files not copied", summary.copy_failures);
  std::printf("%s\n\n%s", summary.saved ? "" : FormatText(", %s not saved", kDriverIndexPath).c_str(),
              fs::FromCrLf(DriverStatisticsText(*DriverIndexSnapshot())).c_str());
  std::fflush(stdout);
  // Exit 0 needs the index saved and no CAB or copy failure; the counts are printed whatever the
  // code.
  bool whole = summary.saved && summary.cab_failures == 0 && summary.copy_failures == 0;
  return whole ? 0 : kExitFailed;
}

int Import(const Arguments& args, const std::vector<std::string>& sources) {
  DriverRunSummary summary;
  // A negative result means another import or reindex holds the job, and that is reported with the
  // usage code.
  if (ImportDrivers(sources, args.cab, PrintProgress, &summary) < 0) return Fail(kBusy);
  if (summary.unreadable_index) return Failed(FormatText("%s cannot be read (see the log): nothing was imported", kDriverIndexPath));
  return Report(summary, "new drivers");
}

int Reindex() {
  DriverRunSummary summary;
  if (ReindexDrivers(PrintProgress, &summary) < 0) return Fail(kBusy);
  if (summary.unreadable_index) {
    return Failed(FormatText("%s cannot be read or kept (see the log): the index was not reindexed", kDriverIndexPath));
  }
  // Nothing more is printed here before the failing exit.
  if (summary.unreadable_folder) return kExitFailed;
  return Report(summary, "drivers");
}

int Search(const Arguments& args) {
  if (!LoadIndex()) return Failed(FormatText("%s cannot be read (see the log)", kDriverIndexPath));
  std::string error;
  std::string architecture = ArchitectureChoices().front();
  std::string os = OsChoices().front();
  // Without choices, the first entries "Any CPU" and "Any OS" apply; the OS choice is looked at
  // only when the architecture choice was accepted.
  if (args.values.size() > 1) architecture = Choice(ArchitectureChoices(), args.values[1], "architecture", error);
  if (error.empty() && args.values.size() > 2) os = Choice(OsChoices(), args.values[2], "OS", error);
  if (!error.empty()) return Fail(error);
  DriverSearchOutcome outcome = SearchDrivers(*DriverIndexSnapshot(), args.values[0], architecture, os);
  if (!outcome.error_title.empty()) return Fail(outcome.error_title + ": " + outcome.error_text);
  for (const std::string& line : outcome.lines) std::printf("%s\n", line.c_str());
  std::printf("%s\n", outcome.status.c_str());
  return 0;
}

}  // namespace

int RunDriversCommand(int argc, char** argv) {
  Arguments args;
  std::string error = ParseArguments(argc, argv, args);
  if (!error.empty()) return Usage(error);
  std::vector<std::string> sources;
  // The caller's folder is taken before EnterCommandFolder runs, and the sources are resolved
  // against it and checked first, so a bad source is refused before the command folder is entered.
  const std::string caller = CurrentFolder();
  for (const std::string& folder : args.verb == "import" ? args.values : std::vector<std::string>()) {
    sources.push_back(FromCaller(caller, folder));
    std::string why = UnreadableFolder(sources.back());
    if (!why.empty()) return Fail("cannot read the source folder " + folder + ": " + why);
  }
  if (!EnterCommandFolder(args.folder, error)) return Fail(error);
  // Search only reads; import and reindex change the repository and need the override folder.
  if (args.verb != "search" && State().override_folder.empty()) {
    return Fail("no override folder: " + State().server_folder +
                "/../MERVO_override/OVERRIDE_TARGET cannot be read, so the repository cannot change");
  }
  // The folder's log belongs to the server: this run's lines are appended at its end rather
  // than starting the log anew.
  HoldLog();
  int code = args.verb == "import" ? Import(args, sources) : args.verb == "reindex" ? Reindex() : Search(args);
  AppendHeldLog();
  return code;
}
