// The two marketplaces: the eBay Finding service (JSON) and the NewEgg product list and
// product pages (HTML), fetched through the server's Internet access. Hosts: EBAY and NEWEGG
// of config/hosts.ini, with [MARKET] EBAY_APPID and NEWEGG_LIST_PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pricing/pricing_file.h"
#include "pricing/price_statistics.h"

// Keyword text percent-encoded (RFC 3986 unreserved characters kept, a blank as %20).
std::string EncodeKeywords(const std::string& text);

// Opens `address` (OpenURL with retry count 1) and reads the whole answer; false, logged
// "eBayQuery InternetHandle : Failed to connect", when it cannot. Nothing is fetched while
// the connection test has failed.
bool FetchMarketPage(const std::string& address, std::string& page);

// Whether pricing on a store is switched on (market.ini: any of its switches).
bool EbayPricingOn();
bool NewEggPricingOn();

// One eBay item as the answer holds it (fields cut to their capacities).
struct EbayItem {
  std::string category;
  double price = 0;
  std::string listing_type;
};
// The items present in a Finding answer ("@count" is not trusted).
std::vector<EbayItem> ParseEbayItems(const std::string& json);
std::string EbayQueryAddress(const std::string& keywords, int entries_per_page);
// One eBay query into `stats`; returns the accepted count, -1 when nothing was fetched or
// the answer has no "Success".
int QueryEbayForPricing(const std::string& keywords, int entries_per_page, int type, PriceStatistics& stats);

// The NewEgg list address of `keywords` (encoded) followed by `filter` as it stands, page
// 2 and on with "&Page=%d".
std::string NewEggListAddress(const std::string& keywords, const std::string& filter, int page);
// The page count a list page reports, 0 when none is found.
int NewEggPageCount(const std::string& page);
struct NewEggItem {
  std::string link;
  std::optional<double> price;
};
std::vector<NewEggItem> ParseNewEggItems(const std::string& page);
// The specifications of a product page, nullopt when it has no "Breadcrumbs" data.
std::optional<ModelSpecs> ParseProductSpecs(const std::string& page);
// Up to three list pages into `stats`, the first product's specifications into the
// specification list; returns the accepted count, -1 when nothing was fetched.
int QueryNewEggForPricing(const std::string& model, const std::string& keywords, const std::string& filter, int type,
                          PriceStatistics& stats);
