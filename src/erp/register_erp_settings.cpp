/*
 * Defers loading ERP and market settings until the parts' load step runs.
 */
#include "erp/erp_settings.h"
#include "erp/market_settings.h"
#include "erp/register_erp.h"

void RegisterErpSettings(Parts& parts) {
  parts.load_erp_settings = [] {
    LoadERPSettings();
    LoadMarketSettings();
  };
}
