// Stand-in for the HTTP services until that unit is merged: the service words of hosts.ini,
// and a SIMS notification that is logged and fails.
#include "erp/http_services.h"
#include "foundation/hosts.h"
#include "foundation/log.h"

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
