// The service words that route an HTTP POST URL to a fixed flow: the services' hosts as
// config/hosts.ini names them.
#include <string>

#include "erp/http_services.h"
#include "foundation/hosts.h"

bool UrlHasIngramWord(const std::string& url) { return HasServiceWord(url, GetHosts().ingram); }
bool UrlHasSimsWord(const std::string& url) { return HasServiceWord(url, GetHosts().sims); }
bool UrlHasSheetsWord(const std::string& url) { return HasServiceWord(url, GetHosts().sheets); }
