// Pricing of a finished Chromebook: its model is priced as a laptop on the stores that are
// switched on, and the prices go into its record and its pricing file. The request list is
// this call's own, so two Chromebooks priced at once never see each other's requests.
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"
#include "pricing/market_pricing.h"
#include "pricing/market_queries.h"
#include "pricing/pricing_file.h"
#include "reports/report_records.h"

namespace {

constexpr int kLaptopType = 177;

// The model cut at its last "-" (drive part numbers carry a suffix the listings do not).
std::string CutAtLastDash(const std::string& model) {
  size_t dash = model.rfind('-');
  return dash == std::string::npos ? model : model.substr(0, dash);
}

std::string EbayKeywords(const PriceRequest& request, const std::string& processor) {
  switch (request.type) {
    case 1244:
      return request.query + (processor.find("Intel") != std::string::npos ? " Intel Motherboard" : " AMD Motherboard");
    case 164: return request.query + " Processor";
    case 56083: return CutAtLastDash(request.model);
    default: return request.query;
  }
}

void PriceRequestOnStores(PriceRequest& request, report_system_struct& sys) {
  request.stats = PriceStatistics();
  request.stats.timestamp = DateNow();
  if (EbayPricingOn()) QueryEbayForPricing(EbayKeywords(request, sys.processor), 250, request.type, request.stats);
  if (NewEggPricingOn()) {
    const std::string keywords = request.type == 56083 ? CutAtLastDash(request.model) : request.query;
    QueryNewEggForPricing(request.model, keywords, NewEggCategoryFilter(request.type, sys.processor), request.type,
                          request.stats);
  }
  FinishAverages(request.stats);
  if (request.stats.count > 0 && WritePricingFile(request.type, request.model, request.stats)) {
    Market_Assign_Asset_Price(request.type, request.model, &sys);
  }
}

std::string Dollars(double value) { return FormatText("$%2.2lf", value); }

void LogPriceTable(const PriceRequestList& requests) {
  WriteLogF(0, "%-10s %-10s %-10s %-10s %-10s %s\n", "HIGH", "LOW", "AVERAGE", "AUCTION", "COUNT", "DESCRIPTION");
  for (const PriceRequest& r : requests) {
    WriteLogF(0, "%-10s %-10s %-10s %-10s %-10d %s\n", Dollars(r.stats.high).c_str(), Dollars(r.stats.low).c_str(),
              Dollars(r.stats.average).c_str(), Dollars(r.stats.auction).c_str(), r.stats.count, r.query.c_str());
  }
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && LowerCase(text.substr(0, start.size())) == LowerCase(start);
}

}  // namespace

void Market_Get_Price_Request_Values(report_system_struct& sys) {
  const std::string& model = sys.product_name;
  if (model.empty()) {
    WriteLog("Market_Get_Price_Request_Values - no model to price\n", 1);
    return;
  }
  // The descriptive texts complete the keywords only where the model lacks them.
  const std::string maker = StartsWithIgnoringCase(model, sys.manufacturer) ? "" : sys.manufacturer;
  const std::string kind = LowerCase(model).find("chromebook") != std::string::npos ? "" : "Chromebook";
  PriceRequestList requests;
  Market_Add_Asset_Price_Request(requests, model, maker, kind, kLaptopType, &sys);
  if (requests.empty()) return;  // fresh pricing is in the record already
  WriteLog("\n\n--------------------Market_Get_Price_Request_Values-----------------------\n", 0);
  for (PriceRequest& request : requests) PriceRequestOnStores(request, sys);
  LogPriceTable(requests);
  const PriceStatistics& first = requests.front().stats;
  sys.price_high = first.high;
  sys.price_low = first.low;
  sys.price_average = first.average;
  sys.price_auction = first.auction;
}
