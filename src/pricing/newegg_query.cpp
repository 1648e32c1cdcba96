/*
 * Prices a model from NewEgg search pages. QueryNewEggForPricing fetches the first list page,
 * retries once with the bare model when that search finds nothing, and walks up to three pages,
 * passing each positive price to AcceptPrice. The query's first item also has its product page
 * read into the process-wide details list, unless the model already has an entry.
 */
#include <optional>
#include <string>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "pricing/market_queries.h"

namespace {

constexpr const char* kNoItems = "We have found 0 items";
// Page 1 and, when the search reports more than three pages, pages 2 and 3.
constexpr int kPagesFetched = 3;
// Pages 2 and 3 are fetched only when NewEggPageCount reports at least this many; its 0 for an
// unreadable pager means page 1 alone.
constexpr int kFewestPagesForMore = 4;

// Reads the details of the query's first product, once per model.
void ReadFirstProductDetails(const std::string& model, const std::string& link) {
  ModelDetails known;
  // A failed fetch or parse adds nothing, so a later query for the same model tries again.
  if (model.empty() || link.empty() || FindModelDetails(model, known)) return;
  const std::string address = NewEggProductAddress(link, GetHosts().newegg);
  if (address.empty()) {
    WriteLog("QueryNewEggForPricing: the product link is not on the NEWEGG host, not fetched\n", 0);
    return;
  }
  std::string page;
  if (!FetchMarketPage(address, page)) return;
  if (std::optional<ModelDetails> details = ParseProductDetails(page)) AddModelDetails(model, *details);
}

// Walks one list page's items into `stats`; false once the server stops.
bool WalkListPage(const std::string& page, const std::string& model, bool& first_item, PriceStatistics& stats) {
  for (const NewEggItem& item : ParseNewEggItems(page)) {
    if (!MarketPause()) return false;
    if (first_item) {
      first_item = false;
      // first_item is shared across pages, so only the query's very first item is tried, even when
      // its link is empty.
      ReadFirstProductDetails(model, item.link);
    }
    if (item.price && *item.price > 0) AcceptPrice(stats, *item.price);
  }
  return true;
}

}  // namespace

std::string NewEggListAddress(const std::string& keywords, const std::string& filter, int page) {
  const HostSettings hosts = GetHosts();
  if (hosts.newegg.empty()) return "";
  std::string path = hosts.newegg_list_path;
  if (path.empty() || path[0] != '/') path = "/" + path;
  // The filter is appended as given after the encoded keywords; '&' is used instead of '?' when
  // the list path already holds a query.
  std::string address = hosts.newegg + path + (path.find('?') == std::string::npos ? "?" : "&") + "keyword=" +
                        EncodeKeywords(keywords) + filter;
  if (page >= 2) address += "&Page=" + std::to_string(page);
  return address;
}

int QueryNewEggForPricing(const std::string& model, const std::string& keywords, const std::string& filter, int type,
                          PriceStatistics& stats) {
  if (AssetTypeFolder(type).empty()) return -1;
  std::string keyword_used = keywords, filter_used = filter;
  const std::string address = NewEggListAddress(keyword_used, filter_used, 1);
  if (address.empty()) {
    WriteLog("QueryNewEggForPricing: no NEWEGG host in config/hosts.ini, NewEgg not queried\n", 0);
    return -1;
  }
  std::string page;
  if (!FetchMarketPage(address, page)) return -1;
  if (page.find(kNoItems) != std::string::npos && !model.empty() &&
      NewEggListAddress(model, "", 1) != address) {
    keyword_used = model;
    filter_used.clear();
    if (!FetchMarketPage(NewEggListAddress(keyword_used, filter_used, 1), page)) return -1;
  }
  const int pages = NewEggPageCount(page);
  const int before = stats.count;
  bool first_item = true;
  bool going = WalkListPage(page, model, first_item, stats);
  for (int n = 2; going && pages >= kFewestPagesForMore && n <= kPagesFetched; ++n) {
    // A page that fails to fetch is skipped and the next one is still tried.
    if (FetchMarketPage(NewEggListAddress(keyword_used, filter_used, n), page)) {
      going = WalkListPage(page, model, first_item, stats);
    }
  }
  const int accepted = stats.count - before;
  WriteLogF(0, " - QueryNewEggForPricing(%s) %d results accepted\n", keywords.c_str(), accepted);
  return accepted;
}
