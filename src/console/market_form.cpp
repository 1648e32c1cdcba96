#include "console/market_form.h"

const std::array<const char*, kMarketItemCount>& MarketItemLabels() {
  static const std::array<const char*, kMarketItemCount> labels = {"Systems", "Mainboards", "Processors", "Memory",
                                                                   "Drives"};
  return labels;
}

MarketForm OpenMarketForm(const MarketSettings& settings) {
  MarketForm form;
  form.settings = settings;
  ShowMarketStore(form, 0);
  return form;
}

void ShowMarketStore(MarketForm& form, int store) {
  form.store = store;
  form.boxes = form.settings.price[static_cast<size_t>(store)];
}

void SaveMarketForm(MarketForm& form) { form.settings.price[static_cast<size_t>(form.store)] = form.boxes; }
