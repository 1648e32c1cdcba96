#include "database/db_export_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "database/active_database.h"
#include "database/connection_pool.h"
#include "database/db_backend.h"
#include "database/device_log_export.h"
#include "database/write_entry.h"
#include "foundation/command_folder.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kUsage = "usage: hbserver db-export [--folder DIR] [--profile NAME] LOG...\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "db-export: %s\n%s", why.c_str(), kUsage);
  return kExitUsage;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "db-export: %s\n", why.c_str());
  return kExitUsage;
}

struct Arguments {
  std::string folder, profile;
  std::vector<std::string> logs;
};

// Empty when the arguments are good, else what is wrong with them.
std::string ParseArguments(int argc, char** argv, Arguments& args) {
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--folder" || a == "--profile") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return a + " needs a value";
      (a == "--folder" ? args.folder : args.profile) = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      args.logs.push_back(a);
    }
  }
  return args.logs.empty() ? "no device log named" : std::string();
}

// Moves into the server folder as the server does at start; the log files named on the
// command line stay those of the folder the command was given in.
bool EnterServerFolder(const Arguments& args, std::vector<std::string>& paths, std::string& error) {
  std::string caller = CurrentFolder();
  for (const std::string& log : args.logs) paths.push_back(FromCaller(caller, log));
  return EnterCommandFolder(args.folder, error);
}

}  // namespace

int RunDbExport(int argc, char** argv) {
  Arguments args;
  std::string error = ParseArguments(argc, argv, args);
  if (!error.empty()) return Usage(error);
  std::vector<std::string> paths;
  if (!EnterServerFolder(args, paths, error)) return Fail(error);

  // The server log of this folder belongs to the server, which may be running: an export
  // keeps its log lines in memory and drops them after each batch.
  HoldLog();
  LoadHBServerINI();
  std::string profile = args.profile.empty() ? GetServerSettings().database_default : args.profile;
  if (profile.empty()) {
    return Fail("no database profile: name one with --profile or set DEFAULT in [DATABASE] of config/HBServer.ini");
  }
  DatabaseLibraryInit();
  std::shared_ptr<const DatabaseModel> model = DatabaseForProfile(profile);
  if (model == nullptr) {
    DatabaseLibraryEnd();
    return Fail("unknown database profile '" + profile + "': no readable profile of that name in the Database folder");
  }
  bool all_ok = false;
  {
    // Each writer keeps its connection from one system to the next.
    ConnectionPool pool(model->profile, "ZPX_DB_WriteEntry");
    all_ok = ExportDeviceLogs(
        paths,
        [&model, &pool](const report_system_struct& sys, std::string& message) {
          DbResult failure;
          std::unique_ptr<DbConnection> db = pool.Take(failure);
          if (db == nullptr) {
            message = failure.message;
            return DbStatus::kConnectionError;
          }
          DbStatus status = UploadSystem(*model, sys, nullptr, message, *db);
          if (status != DbStatus::kConnectionError) pool.Give(std::move(db));
          return status;
        },
        [&args](size_t index, bool, const std::string& verdict) {
          std::printf("%s: %s\n", args.logs[index].c_str(), verdict.c_str());
          std::fflush(stdout);
          ReleaseLog();
          HoldLog();
        });
  }
  DatabaseLibraryEnd();
  ReleaseLog();
  return all_ok ? 0 : 1;
}
