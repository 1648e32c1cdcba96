// ERP_GetErasureMethod and ERP_GetInstructionXML: a Razor instruction file fetched by name
// into the override folder's "Instructions" and, for the method look-up, read there.
#include <atomic>
#include <cstdio>
#include <memory>

#include "erp/erp_dispatch.h"
#include "erp/erp_paths.h"
#include "erp/erp_settings.h"
#include "erp/ftp_client.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

void LogFirstCall(const std::string& file_name) {
  static std::atomic<bool> called{false};
  if (called.exchange(true)) return;
  WriteLog("\n\nShow First Call Only...\n", 0);
  WriteLogF(0, "ERP_GetInstructionXML(%s)\n", file_name.c_str());
}

// Downloads `file_name` from the Razor server into the server folder: false when the login
// failed (or the name or server was refused); `file_name` is emptied when the download did.
bool Download(std::string& file_name) {
  if (!IsPlainErpName(file_name)) {
    WriteLogF(0, "Razor instruction file refused: %s\n", file_name.c_str());
    return false;
  }
  LogFirstCall(file_name);
  std::optional<FtpServer> server = RazorServer();
  return server && Ftpsock_Get(*server, "", "", file_name, "a") == kFtpDone;
}

// Moves the downloaded file into "<override>/Instructions"; its new path, or nothing.
std::optional<std::string> MoveToInstructions(const std::string& file_name) {
  std::string folder = ErpBaseFolder() + "/Instructions";
  fs::CreateDirectories(folder);
  std::string target = fs::Resolve(folder + "/" + file_name);
  std::string source = fs::Resolve(file_name);
  if (std::rename(source.c_str(), target.c_str()) == 0) return target;
  std::string bytes;
  if (fs::ReadFile(source, bytes) && fs::SaveFile(target, bytes)) {
    std::remove(source.c_str());
    return target;
  }
  WriteLogF(0, "Can not move %s to %s\n", source.c_str(), target.c_str());
  return std::nullopt;
}

std::string MethodOf(const std::string& xml) {
  constexpr const char* kOpen = "<ErasureMethod>";
  size_t at = xml.find(kOpen);
  if (at == std::string::npos) return {};
  at += std::string(kOpen).size();
  return xml.substr(at, xml.find('<', at) - at);
}

}  // namespace

int ERP_GetErasureMethod(const std::string& name, std::string& method) {
  method.clear();
  std::shared_ptr<const ErpWorking> w = GetErpWorking();
  if (w->type == kErpNone || w->type == kErpMakor) return 0;
  std::string file_name = name + "_instruction.xml";
  if (w->type != kErpRazor || !Download(file_name)) {
    WriteLogF(0, "ERP_GetErasureMethod(%d, %s, %s) complete\n", w->type, name.c_str(), method.c_str());
    return -1;
  }
  if (file_name.empty()) return 1;
  std::optional<std::string> path = MoveToInstructions(file_name);
  std::string xml;
  if (path && fs::ReadText(*path, xml)) method = MethodOf(xml);
  return 1;
}

int ERP_GetInstructionXML(std::string& file_name) {
  std::shared_ptr<const ErpWorking> w = GetErpWorking();
  if (w->type != kErpRazor) return 0;
  if (!Download(file_name)) return 0;
  if (!file_name.empty() && !MoveToInstructions(file_name)) file_name.clear();
  return 1;
}
