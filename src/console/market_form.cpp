/*
 * Holds a copy of the market settings and the check boxes of one store. ShowMarketStore loads a
 * store's saved boxes into the form, and SaveMarketForm writes them back to that store only.
 * Switching stores without saving first discards the edits.
 */
#include "console/market_form.h"

// Labels and keys share positions: index i in each names the same box.
const std::array<const char*, kMarketItemCount>& MarketItemLabels() {
  static const std::array<const char*, kMarketItemCount> labels = {"Systems", "Mainboards", "Processors", "Memory",
                                                                   "Drives"};
  return labels;
}

const std::array<const char*, kMarketItemCount>& MarketItemKeys() {
  static const std::array<const char*, kMarketItemCount> keys = {"price_sys", "price_mb", "price_cpu", "price_mem",
                                                                 "price_hdd"};
  return keys;
}

MarketForm OpenMarketForm(const MarketSettings& settings) {
  MarketForm form;
  form.settings = settings;
  ShowMarketStore(form, 0);
  return form;
}

// store must be a valid index into settings.price; it is not checked.
void ShowMarketStore(MarketForm& form, int store) {
  form.store = store;
  form.boxes = form.settings.price[static_cast<size_t>(store)];
}

void SaveMarketForm(MarketForm& form) { form.settings.price[static_cast<size_t>(form.store)] = form.boxes; }
