// The marketplace mode of the settings window as data: market.ini as opened, the store shown
// and its five boxes as ticked.
#pragma once

#include <array>

#include "erp/market_settings.h"

struct MarketForm {
  MarketSettings settings;
  int store = 0;
  std::array<int, kMarketItemCount> boxes = {};
};

// The check-box labels: systems, mainboards, processors, memory, drives.
const std::array<const char*, kMarketItemCount>& MarketItemLabels();
// The window's keys of the same boxes.
const std::array<const char*, kMarketItemCount>& MarketItemKeys();

MarketForm OpenMarketForm(const MarketSettings& settings);
// Shows `store` with its boxes as saved.
void ShowMarketStore(MarketForm& form, int store);
// The shown store takes the boxes; the other keeps what it had.
void SaveMarketForm(MarketForm& form);
