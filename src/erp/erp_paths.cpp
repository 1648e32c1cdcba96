#include "erp/erp_paths.h"

#include <cstdlib>
#include <vector>

#include "erp/erp_settings.h"
#include "foundation/hosts.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

constexpr int kRazorPort = 2121;

bool StartsWithFolder(const std::vector<std::string>& path, const std::vector<std::string>& folder) {
  if (folder.empty() || path.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (!fs::EqualsIgnoreCase(path[i], folder[i])) return false;
  }
  return true;
}

}  // namespace

std::string ErpBaseFolder() {
  const std::string& override_folder = State().override_folder;
  return fs::Resolve(override_folder.empty() ? std::string(".") : override_folder);
}

std::optional<std::string> ErpFileUnderOverride(const std::string& path) {
  std::string relative = path;
  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  if (absolute) {
    // The folder as configured or as the file system names it: either may be in front.
    std::vector<std::string> parts = fs::SplitComponents(path);
    for (const std::string& folder : {State().override_folder, ErpBaseFolder()}) {
      std::vector<std::string> prefix = fs::SplitComponents(folder);
      if (folder.empty() || !(folder[0] == '/' || folder[0] == '\\') || !StartsWithFolder(parts, prefix)) continue;
      relative.clear();
      for (size_t i = prefix.size(); i < parts.size(); ++i) relative += (relative.empty() ? "" : "/") + parts[i];
      absolute = false;
      break;
    }
  }
  std::optional<std::string> resolved;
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
  server.host = address;
  server.port = kRazorPort;
  size_t colon = address.rfind(':');
  if (colon != std::string::npos && address.find(']', colon) == std::string::npos) {
    server.host = address.substr(0, colon);
    server.port = std::atoi(address.c_str() + colon + 1);
    if (server.port <= 0 || server.port > 65535) server.port = kRazorPort;
  }
  std::shared_ptr<const ErpWorking> working = GetErpWorking();
  server.user = working->razor_user;
  server.password = working->razor_password;
  return server;
}
