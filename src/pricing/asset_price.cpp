// Prices from fresh pricing files into a system record, and the request list of models
// still to price.
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"
#include "pricing/market_pricing.h"
#include "pricing/pricing_file.h"
#include "reports/report_records.h"

namespace {

// Values of Component::type that the CPU and Memory folders match; other component types never
// receive prices here.
constexpr uint8_t kProcessorComponent = 1;
constexpr uint8_t kMemoryComponent = 2;

void CopyPrices(const PriceStatistics& stats, double& high, double& low, double& average, double& auction) {
  high = stats.high;
  low = stats.low;
  average = stats.average;
  auction = stats.auction;
}

// Every component of that type whose model equals the priced model gets the prices, so two
// components with the same model both receive them; no match changes nothing.
void CopyToComponents(const PriceStatistics& stats, uint8_t kind, const std::string& model, report_system_struct& sys) {
  for (Component& c : sys.components) {
    if (c.type != kind || c.model != model) continue;
    CopyPrices(stats, c.price_high, c.price_low, c.price_average, c.price_auction);
  }
}

// Only the System, CPU, Motherboard and Memory folders write into the record; other folders and a
// null sys only log.
void AssignByFolder(const std::string& folder, const PriceStatistics& stats, const std::string& model,
                    report_system_struct* sys) {
  if (folder == "System") {
    WriteLog("Market_Assign_Asset_Price: System\n", 0);
    if (sys) CopyPrices(stats, sys->price_high, sys->price_low, sys->price_average, sys->price_auction);
  } else if (folder == "CPU") {
    WriteLog("Market_Assign_Asset_Price: CPU\n", 0);
    if (sys) CopyToComponents(stats, kProcessorComponent, model, *sys);
  } else if (folder == "Motherboard") {
    WriteLog("Market_Assign_Asset_Price: Motherboard\n", 0);
    if (sys) CopyPrices(stats, sys->mb_price_high, sys->mb_price_low, sys->mb_price_average, sys->mb_price_auction);
  } else if (folder == "Memory") {
    WriteLog("Market_Assign_Asset_Price: Memory\n", 0);
    if (sys) CopyToComponents(stats, kMemoryComponent, model, *sys);
  } else {
    WriteLog("Market_Assign_Asset_Price: Drive/Phone/etc\n", 0);
  }
}

}  // namespace

int Market_Assign_Asset_Price(int type, const std::string& model, report_system_struct* sys) {
  const std::string folder = AssetTypeFolder(type);
  if (folder.empty()) return 0;
  std::optional<PricingRecord> record = ReadPricingFile(type, model);
  if (!record) return 0;
  // The model details are added before the freshness test, so a stale file still contributes them.
  if (record->details) AddModelDetails(model, *record->details);
  // A stale file returns 0 with nothing copied, and Market_Add_Asset_Price_Request then queues a
  // fresh request.
  if (!PricingIsFresh(record->stats.timestamp, DateNow())) return 0;
  AssignByFolder(folder, record->stats, model, sys);
  // Returns 1 even when sys is null or the folder has no record fields, since only freshness
  // decides.
  return 1;
}

void Market_Add_Asset_Price_Request(PriceRequestList& requests, const std::string& model, const std::string& text1,
                                    const std::string& text2, int type, report_system_struct* sys) {
  // Duplicates are judged by model alone: a second request for the same model with other texts or
  // type is dropped.
  for (const PriceRequest& r : requests) {
    if (r.model == model) return;
  }
  WriteLog("Market_Add_Asset_Price_Request - asset not in list, checking file...\n", 0);
  WriteLogF(0, "Checking Price Request for... Model : %s    |   Type: %d\n", model.c_str(), type);
  // A fresh pricing file has already filled sys, so no request is needed.
  if (Market_Assign_Asset_Price(type, model, sys) == 1) return;
  WriteLog("Market_Add_Asset_Price_Request - pricing not in file, adding request\n", 0);
  PriceRequest request;
  request.model = model;
  // Example: model "C13" with texts "Acme" and "" gives "C13 Acme ", trimmed to "C13 Acme".
  request.query = TrimmedText(FormatText("%s %s %s", model.c_str(), text1.c_str(), text2.c_str()));
  request.type = type;
  requests.push_back(request);
  WriteLogF(0, "Adding Price Request for... Model : %s    |   Type: %d\nRequest -> %s", model.c_str(), type,
            request.query.c_str());
}
