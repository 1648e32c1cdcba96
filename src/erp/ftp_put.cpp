// Ftpsock_Put: folders entered (or made, with mode 776) step by step, the file stored under
// its local name and then renamed.
#include <cstdio>

#include "erp/ftp_client.h"
#include "erp/ftp_lock.h"
#include "erp/ftp_session.h"
#include "erp/ftp_names.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

int FolderResult(int reply) {
  if (reply / 100 == 2) return kFtpDone;
  return reply < 0 || reply / 100 == 4 ? kFtpRetry : kFtpRefused;
}

// Enters `name`, making it first when the server will not enter it. A folder the server
// still will not enter after MKD fails the upload, rather than storing somewhere else.
int EnterFolder(FtpSession& session, const std::string& name) {
  int reply = session.Command("CWD " + name);
  if (reply < 0 || reply / 100 == 2) return FolderResult(reply);
  if (session.Command("MKD " + name) < 0) return kFtpRetry;
  if (session.Command("SITE chmod 776 " + name) < 0) return kFtpRetry;
  return FolderResult(session.Command("CWD " + name));
}

int Rename(FtpSession& session, const std::string& from, const std::string& to) {
  int reply = session.Command("RNFR " + from);
  if (reply / 100 == 3) reply = session.Command("RNTO " + to);
  return FolderResult(reply);
}

std::string LocalName(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

int Ftpsock_Put(const FtpServer& server, const std::string& folder, const std::string& subfolders,
                const std::string& local_path, const std::string& type, const std::string& remote_name) {
  if (!FtpNameIsPlain(folder) || !FtpNameIsPlain(subfolders) || !FtpNameIsPlain(local_path) ||
      !FtpNameIsPlain(remote_name)) {
    WriteLog("\nFTP: a folder or file name holds a control character\n", 0);
    return kFtpRefused;
  }
  TimedLock lock(FtpLock(), kFtpLockWait, "FTP");
  if (!lock) return kFtpRetry;
  FtpSession session(server);
  int result = session.Login();
  if (result != kFtpDone) return result;
  if (!folder.empty()) result = EnterFolder(session, folder);
  for (const std::string& part : fs::SplitComponents(subfolders)) {
    if (result != kFtpDone) break;
    result = EnterFolder(session, part);
  }
  if (result != kFtpDone) return result;

  FILE* file = std::fopen(fs::Resolve(local_path).c_str(), "rb");
  if (file == nullptr) {
    WriteLog("\nCan not open local file!\n", 0);
    return kFtpRefused;
  }
  std::string name = LocalName(local_path);
  result = session.Store(file, name, FtpTypeIsAscii(type));
  std::fclose(file);
  if (result == kFtpDone && !remote_name.empty() && remote_name != name) result = Rename(session, name, remote_name);
  return result;
}
