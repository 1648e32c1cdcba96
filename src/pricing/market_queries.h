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

// Opens `address` (OpenURL with retry count 1, proxy credentials applied) and reads the
// whole answer. False, logged, with `page` empty when it cannot: the last connection test did
// not fetch its test file, forced or not (nothing is fetched), the open failed or was refused
// ("eBayQuery InternetHandle : Failed to connect"), the transfer broke off or the answer is
// larger than any page.
bool FetchMarketPage(const std::string& address, std::string& page);

// The 100 ms pause between the items of an answer; false (at once) when the server stops.
bool MarketPause();

// Whether pricing on a store is switched on (market.ini: any of its switches). The callers
// of the queries below check it.
bool EbayPricingOn();
bool NewEggPricingOn();

// One eBay item as the answer holds it (fields cut to their capacities).
struct EbayItem {
  std::string category;
  double price = 0;
  std::string listing_type;
};
// The items present in a Finding answer ("@count" is not trusted; an item cut off by the end
// of the text is left out). A missing or unreadable price is 0.
std::vector<EbayItem> ParseEbayItems(const std::string& json);
// The Finding address on the EBAY host; "" when the host or EBAY_APPID is not set.
std::string EbayQueryAddress(const std::string& keywords, int entries_per_page);
// One eBay query into `stats`: items of the category `type` only, "Auction" listings to the
// auction figures. Returns the accepted count, -1 when nothing was fetched (no host or
// application identifier, a type that is never priced, a failed fetch) or the answer has no
// "Success"; `stats` is then untouched.
int QueryEbayForPricing(const std::string& keywords, int entries_per_page, int type, PriceStatistics& stats);

// The NewEgg list address of `keywords` (encoded) followed by `filter` as it stands, page
// 2 and on with "&Page=%d"; "" when the NEWEGG host is not set.
std::string NewEggListAddress(const std::string& keywords, const std::string& filter, int page);
// The address of a product `link` of a list page: a link on `newegg_host` (or relative to
// it) as host + path; "" for a link to another host or one that is no plain address.
std::string NewEggProductAddress(const std::string& link, const std::string& newegg_host);
// The page count a list page reports (after "pagesNum", after "Page=1", after the next "/",
// digits followed by "<"), 0 when none is found.
int NewEggPageCount(const std::string& page);
// One "item-container" of a list page: its first link and its current price (the number
// after "$<strong>", thousands separators and the cents after it included).
struct NewEggItem {
  std::string link;
  std::optional<double> price;
};
std::vector<NewEggItem> ParseNewEggItems(const std::string& page);
// The details a product page gives (values cut to their capacities, fit for a quoted
// pricing-file value), nullopt when it has no "Breadcrumbs" data or no value at all.
std::optional<ModelDetails> ParseProductDetails(const std::string& page);
// Up to three list pages into `stats` (a search that finds nothing is tried again with the
// plain model name), the first product's details into the product details list when
// the model has none yet. Returns the accepted count, -1 when no list page was fetched
// (`stats` is then untouched).
int QueryNewEggForPricing(const std::string& model, const std::string& keywords, const std::string& filter, int type,
                          PriceStatistics& stats);
