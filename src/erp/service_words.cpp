// The service words that route an HTTP POST URL to a fixed flow: the services' hosts as
// config/hosts.ini names them.
#include <string>

#include "erp/http_services.h"
#include "foundation/hosts.h"

namespace {

bool UrlHasWord(const std::string& url, const std::string& word) {
  return !word.empty() && url.find(word) != std::string::npos;
}

}  // namespace

bool UrlHasIngramWord(const std::string& url) { return UrlHasWord(url, GetHosts().ingram); }
bool UrlHasSimsWord(const std::string& url) { return UrlHasWord(url, GetHosts().sims); }
bool UrlHasSheetsWord(const std::string& url) { return UrlHasWord(url, GetHosts().sheets); }
