// Stand-in for the FTP client and the HTTP services until those units are merged: no
// transfer is made; an FTP call is refused and logged so that tests can see it happened.
#include "erp/ftp_client.h"
#include "erp/http_services.h"
#include "foundation/hosts.h"
#include "foundation/log.h"

int Ftpsock_Put(const FtpServer& server, const std::string&, const std::string&, const std::string& local_path,
                const std::string&, const std::string&) {
  WriteLogF(0, "standin Ftpsock_Put %s:%d %s\n", server.host.c_str(), server.port, local_path.c_str());
  return kFtpRefused;
}

int Ftpsock_Get(const FtpServer& server, const std::string&, const std::string&, std::string& file_name,
                const std::string&) {
  WriteLogF(0, "standin Ftpsock_Get %s:%d %s\n", server.host.c_str(), server.port, file_name.c_str());
  return kFtpRefused;
}

namespace {
bool Has(const std::string& url, const std::string& word) { return !word.empty() && url.find(word) != std::string::npos; }
}  // namespace

bool UrlHasIngramWord(const std::string& url) { return Has(url, GetHosts().ingram); }
bool UrlHasSimsWord(const std::string& url) { return Has(url, GetHosts().sims); }
bool UrlHasSheetsWord(const std::string& url) { return Has(url, GetHosts().sheets); }
bool Sims_System_Notification(const std::string& body) {
  WriteLogF(0, "standin Sims_System_Notification %s\n", body.c_str());
  return false;
}
