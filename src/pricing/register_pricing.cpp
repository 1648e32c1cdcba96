#include "pricing/register_pricing.h"

#include "chromebook/end_of_run.h"
#include "database/deferred_queue.h"
#include "foundation/parts.h"
#include "pricing/market_pricing.h"
#include "pricing/market_queries.h"
#include "reports/report_records.h"

void RegisterPricing(Parts&) {
  GetDeferredWork().market_query = [](const DeferredEntry& entry) {
    return ProcessPricingQuery(entry.source) == -1 ? kDeferredGeneralError : kDeferredSuccess;
  };
  ChromebookEndOfRunSteps().market_pricing = [](const report_system_struct& sys, const std::string&) {
    if (!EbayPricingOn() && !NewEggPricingOn()) return;
    report_system_struct copy = sys;
    Market_Get_Price_Request_Values(copy);
  };
}
