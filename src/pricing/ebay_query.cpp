/*
 * Builds the eBay Finding address and folds one answer into price statistics: the type needs a
 * folder, the page must be fetched and mention Success, then items are filtered and added one by
 * one.
 */
#include <string>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "pricing/market_queries.h"

std::string EbayQueryAddress(const std::string& keywords, int entries_per_page) {
  const HostSettings hosts = GetHosts();
  // Host and application identifier are both needed; either empty gives "", reported by
  // QueryEbayForPricing as -1.
  if (hosts.ebay.empty() || hosts.ebay_appid.empty()) return "";
  return hosts.ebay + "/services/search/FindingService/v1?SECURITY-APPNAME=" + EncodeKeywords(hosts.ebay_appid) +
         "&OPERATION-NAME=findItemsByKeywords&SERVICE-VERSION=1.0.0&RESPONSE-DATA-FORMAT=JSON&REST-PAYLOAD&keywords=" +
         EncodeKeywords(keywords) + "&paginationInput.entriesPerPage=" + std::to_string(entries_per_page) +
         "&GLOBAL-ID=EBAY-US&siteid=0&fieldgroups=COMPACT";
}

int QueryEbayForPricing(const std::string& keywords, int entries_per_page, int type, PriceStatistics& stats) {
  if (AssetTypeFolder(type).empty()) return -1;
  const std::string address = EbayQueryAddress(keywords, entries_per_page);
  if (address.empty()) {
    WriteLog("QueryEbayForPricing: no EBAY host or [MARKET] EBAY_APPID in config/hosts.ini, eBay not queried\n", 0);
    return -1;
  }
  WriteLogF(0, "\n - QueryEbayForPricing(%s) ...", keywords.c_str());
  std::string answer;
  if (!FetchMarketPage(address, answer)) {
    WriteLog("ExecutePricingQuery Failed!\n", 0);
    return -1;
  }
  WriteLog("ExecutePricingQuery Returned TRUE!\n", 0);
  // A plain substring test anywhere in the answer, not a read of any particular field.
  if (answer.find("Success") == std::string::npos) {
    WriteLog(" - ExecutePricingQuery: the answer does not report Success\n", 0);
    return -1;
  }
  const std::string category = std::to_string(type);
  const int before = stats.count;
  for (const EbayItem& item : ParseEbayItems(answer)) {
    // Each item waits 100 ms first; when the server stops, the loop ends and keeps what was
    // already added.
    if (!MarketPause()) break;
    // The type number doubles as the category the item must carry; a price of zero, as a missing
    // price reads, is skipped.
    if (item.category != category || item.price <= 0) continue;
    if (item.listing_type == "Auction") {
      AddAuctionPrice(stats, item.price);
    } else {
      AcceptPrice(stats, item.price);
    }
  }
  // Counted as growth of stats.count, so figures already there are excluded: 4 before and 9 after
  // returns 5.
  const int accepted = stats.count - before;
  WriteLogF(0, " - ExecutePricingQuery Succeeded! %d results returned\n", accepted);
  return accepted;
}
