// Checks of a pending system's client texts, and the generator's arguments built from them.
#include "reports/system_report_request.h"

#include <filesystem>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

// A device name becomes a file name in the system folder and an argument of the generator.
bool SafeDeviceName(const std::string& name) {
  // Rejects an empty name, a name containing a slash, backslash, double quote or ampersand, and
  // "." or "..". So "sda" passes, while "../x" and "a&b" fail before they are joined into a path.
  return !name.empty() && name.find_first_of("/\\\"&") == std::string::npos && name != "." && name != "..";
}

std::string ServerFolder() {
  std::error_code error;
  // The error_code overload does not throw. If the working folder cannot be read, it yields an
  // empty path, which gives an empty string here.
  return std::filesystem::current_path(error).string();
}

}  // namespace

std::optional<std::string> CheckPendingSystem(const PendingSystem& pending) {
  // The pending folder is resolved against the server's working folder, and only a folder
  // ResolveUnder accepts goes on to the device-name checks.
  std::optional<std::string> folder = fs::ResolveUnder(ServerFolder(), pending.folder);
  if (!folder) {
    WriteLogF(1, "Report for system %s refused: folder \"%s\" is not below the server folder\n",
              pending.serial.c_str(), pending.folder.c_str());
    return std::nullopt;
  }
  // Only the first four device names are checked, which is the same bound GenerateSystemReport
  // uses when it loads the logs.
  for (int i = 0; i < pending.device_count && i < 4; ++i) {
    if (!SafeDeviceName(pending.devices[i])) {
      WriteLogF(1, "Report for system %s refused: device name \"%s\" is not a plain name\n", pending.serial.c_str(),
                pending.devices[i].c_str());
      return std::nullopt;
    }
  }
  std::string normal = std::filesystem::path(*folder).lexically_normal().string();
  // A trailing slash is dropped, except for a lone "/", so later joins of the form folder + "/" +
  // name produce a single separator.
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string ReportGeneratorPath() {
  std::filesystem::path program(fs::Resolve(GetHosts().report_generator));
  // An absolute generator path is used as given. A relative one such as "bin/gen" becomes "<server
  // folder>/bin/gen", normalized.
  if (program.is_absolute()) return program.string();
  return (std::filesystem::path(ServerFolder()) / program).lexically_normal().string();
}

std::vector<std::string> SystemReportArgs(const PendingSystem& pending, const std::string& system_folder,
                                          const std::string& report_folder, const std::string& report_template) {
  std::vector<std::string> args = {ReportGeneratorPath(), "-reportpdf", "-srclogdir", system_folder};
  if (pending.device_count > 0) {
    args.insert(args.end(), {"-log", system_folder + "/" + pending.devices[0] + ".log"});
  }
  // With two devices the list is: generator, -reportpdf, -srclogdir, folder, -log,
  // folder/dev0.log, -log2, dev1.log, -destrptdir, report folder, -template, template.
  if (pending.device_count > 1) args.insert(args.end(), {"-log2", pending.devices[1] + ".log"});
  args.insert(args.end(), {"-destrptdir", report_folder, "-template", report_template});
  return args;
}
