#include "pricing/register_pricing.h"

#include "chromebook/end_of_run.h"
#include "database/deferred_queue.h"
#include "foundation/parts.h"
#include "pricing/market_pricing.h"
#include "pricing/market_queries.h"
#include "reports/report_records.h"

namespace {

// The entry's source is the key cut to the source's size; the data holds it whole.
int RunMarketQuery(const DeferredEntry& entry) {
  switch (ProcessPricingQuery(entry.data)) {
    case -1: return kDeferredGeneralError;
    case kPricingQueryOffline: return kDeferredConnectionError;
    default: return kDeferredSuccess;
  }
}

}  // namespace

void RegisterPricing(Parts&) {
  GetDeferredWork().market_query = RunMarketQuery;
  // Prices go into the record itself, before its XML and uploads are made from it.
  ChromebookEndOfRunSteps().market_pricing = [](report_system_struct& sys, const std::string&) {
    if (!EbayPricingOn() && !NewEggPricingOn()) return;
    Market_Get_Price_Request_Values(sys);
  };
}
