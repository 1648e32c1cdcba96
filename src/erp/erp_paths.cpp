/*
 * Resolves ERP file paths against the override folder and builds the Razor FTP server.
 * ErpFileUnderOverride turns an absolute path lying under either spelling of the folder into a
 * relative one, resolves relative paths under ErpBaseFolder, and refuses anything that falls
 * outside. RazorServer joins the hosts address with the Razor credentials.
 */
#include "erp/erp_paths.h"

#include <vector>

#include "erp/erp_settings.h"
#include "foundation/hosts.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

constexpr int kRazorPort = 2121;

}  // namespace

std::string ErpBaseFolder() {
  const std::string& override_folder = State().override_folder;
  // An empty override folder means the current folder.
  return fs::Resolve(override_folder.empty() ? std::string(".") : override_folder);
}

std::optional<std::string> ErpFileUnderOverride(const std::string& path) {
  std::string relative = path;
  // Only a leading slash or backslash marks a path as absolute here.
  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  if (absolute) {
    // The folder as configured or as the file system names it: either may be in front.
    std::vector<std::string> parts = fs::SplitComponents(path);
    for (const std::string& folder : {State().override_folder, ErpBaseFolder()}) {
      const std::vector<std::string> prefix = fs::SplitComponents(folder);
      // An empty or relative folder setting cannot prefix an absolute path, so it is skipped.
      if (prefix.empty() || !(folder[0] == '/' || folder[0] == '\\')) continue;
      const std::optional<std::vector<std::string>> rest = fs::NamesBelow(parts, prefix);
      if (!rest) continue;
      relative = fs::JoinNames(*rest);
      absolute = false;
      break;
    }
  }
  std::optional<std::string> resolved;
  // An empty path, or an absolute one under neither folder spelling, stays unresolved and is
  // logged as refused.
  if (!absolute && !relative.empty()) resolved = fs::ResolveUnder(ErpBaseFolder(), relative);
  if (!resolved) WriteLogF(0, "ERP file refused (outside the override folder): %s\n", path.c_str());
  return resolved;
}

bool IsPlainErpName(const std::string& name) { return !name.empty() && fs::CleanNamePart(name) == name; }

std::optional<FtpServer> RazorServer() {
  std::string address = GetHosts().razor_ftp;
  if (address.empty()) {
    WriteLog("Razor FTP server not configured (RAZOR_FTP of config/hosts.ini)\n", 0);
    return std::nullopt;
  }
  FtpServer server;
  // kRazorPort is passed to SplitFtpHost as the default port.
  SplitFtpHost(address, server.host, server.port, kRazorPort);
  std::shared_ptr<const ErpWorking> working = GetErpWorking();
  server.user = working->razor_user;
  server.password = working->razor_password;
  return server;
}
