// Ftpsock_Get: one file into the server folder, kept only when the server confirmed the
// whole transfer.
#include <cstdio>

#include "erp/ftp_client.h"
#include "erp/ftp_lock.h"
#include "erp/ftp_session.h"
#include "erp/ftp_names.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

bool EnterFolder(FtpSession& session, const std::string& name) {
  return name.empty() || (FtpNameIsPlain(name) && session.Command("CWD " + name) / 100 == 2);
}

// Downloads beside the target and renames, so a cut transfer never leaves a partial file
// under the name the caller reads.
bool Download(FtpSession& session, const std::string& name, bool ascii) {
  std::optional<std::string> target = FtpNameIsPlain(name) ? fs::ResolveUnder(".", name) : std::nullopt;
  std::string partial = target ? *target + ".part" : std::string();
  FILE* file = target ? std::fopen(partial.c_str(), "wb") : nullptr;
  if (file == nullptr) {
    WriteLog("Ftpsock_Get...Cannot open file handle!!!\n", 0);
    return false;
  }
  bool whole = session.Retrieve(name, ascii, file);
  whole = std::fclose(file) == 0 && whole;
  if (whole && std::rename(partial.c_str(), target->c_str()) == 0) return true;
  std::remove(partial.c_str());
  return false;
}

}  // namespace

int Ftpsock_Get(const FtpServer& server, const std::string& folder1, const std::string& folder2,
                std::string& file_name, const std::string& type) {
  TimedLock lock(FtpLock(), kFtpLockWait, "FTP");
  if (!lock) return kFtpRetry;
  FtpSession session(server);
  int result = session.Login();
  if (result != kFtpDone) return result;
  bool got = EnterFolder(session, folder1) && EnterFolder(session, folder2) &&
             Download(session, file_name, FtpTypeIsAscii(type));
  if (!got) file_name.clear();
  return kFtpDone;
}
