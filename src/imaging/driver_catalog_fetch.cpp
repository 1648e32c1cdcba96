/*
 * Fetches Update Catalog search pages: OpenAndFetch shows each address to the operator and
 * downloads it through GetInternetFile, which opens the request with the configured proxy
 * credentials and reads at most 16 MiB. SearchDriverCatalog tries the address with the SUBSYS part
 * first and, only when that page says it has no results, the address without it; a found page is
 * saved with its address to the query file and opened.
 */
#include "imaging/driver_catalog_fetch.h"

#include <memory>

#include "foundation/internet.h"
#include "foundation/internet_settings.h"
#include "foundation/log.h"
#include "foundation/secret_mask.h"
#include "imaging/driver_search.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

// A search page is some hundred kilobytes; a larger answer is not one.
constexpr size_t kLargestPage = 16 * 1024 * 1024;

enum class PageResult { kUnreachable, kNoResults, kFound };

// Opens the address for the operator before fetching it, so both see the same search; any page
// lacking the no-results sentence counts as found.
PageResult OpenAndFetch(const std::string& address, std::string& page) {
  GetConsole().OpenDocument(address);
  std::optional<std::string> fetched = GetInternetFile(address);
  if (!fetched) return PageResult::kUnreachable;
  page = std::move(*fetched);
  return page.find(kCatalogNoResults) == std::string::npos ? PageResult::kFound : PageResult::kNoResults;
}

}  // namespace

std::optional<std::string> GetInternetFile(const std::string& address) {
  std::unique_ptr<InternetRequest> request = OpenURL(address, 1);
  if (!request) {
    WriteLog("GetInternetFile : Failed to connect\n", 0);
    return std::nullopt;
  }
  const InternetSettings settings = GetInternetSettings();
  SetProxyCredentials(request.get(), settings.proxy_user, settings.proxy_password);
  std::string text;
  // A page cut off by a broken transfer is no page: its end may be what says "no results".
  if (ReadBody(*request, kLargestPage, text) == BodyRead::kBroken) {
    WriteLog("GetInternetFile : the transfer broke off\n", 0);
    return std::nullopt;
  }
  // An empty body is treated like a failed fetch, so the search reports the catalogue as
  // unreachable.
  if (text.empty()) return std::nullopt;
  return text;
}

std::string SearchDriverCatalog(const std::string& text) {
  const std::string address = CatalogAddressForSearch(text, true);
  if (address.empty()) return "No Update Catalog host is set";
  std::string shown = address;
  std::string page;
  PageResult result = OpenAndFetch(address, page);
  // Only a no-results page is retried; when the address without SUBSYS is the same one, the first
  // answer stands.
  if (result == PageResult::kNoResults) {
    const std::string without_subsys = CatalogAddressForSearch(text, false);
    if (without_subsys != address) {
      shown = without_subsys;
      result = OpenAndFetch(without_subsys, page);
    }
  }
  switch (result) {
    case PageResult::kUnreachable:
      WriteLogF(0, "\nUpdate Catalog search: no page from %s\n", MaskSecrets(shown).c_str());
      return "The Update Catalog could not be reached";
    case PageResult::kNoResults:
      WriteLog("Nada\n", 0);
      return "The Update Catalog has no drivers for " + text;
    case PageResult::kFound:
      break;
  }
  if (!fs::SaveFile(kCatalogQueryPath, "\n" + shown + "\n\n" + page)) {
    WriteLogF(0, "Update Catalog search: %s could not be written\n", kCatalogQueryPath);
    return std::string(kCatalogQueryPath) + " could not be written";
  }
  WriteLog("Found\n", 0);
  GetConsole().OpenDocument(fs::Resolve(kCatalogQueryPath));
  return "Update Catalog results saved in " + std::string(kCatalogQueryPath);
}
