// "Config/market.ini" of the override folder: per market store (EBay, NewEgg) which kinds of
// items are priced there.
#pragma once

#include <array>
#include <string>

constexpr int kMarketStoreCount = 2;
constexpr int kMarketItemCount = 5;  // systems, mainboards, processors, memory, drives

struct MarketSettings {
  std::array<std::array<int, kMarketItemCount>, kMarketStoreCount> price = {};
  std::array<int, kMarketStoreCount> store_sum = {};  // switches on per store
  std::array<int, kMarketItemCount> item_sum = {};    // stores on per item kind
};

// "EBay", "NewEgg".
const std::array<std::string, kMarketStoreCount>& MarketStoreNames();

MarketSettings ParseMarketSettings(const std::string& text);
// The file's bytes: per store its section and five "PRICE_... = %d " lines (CR LF).
std::string FormatMarketSettings(const MarketSettings& settings);
std::string MarketSettingsPath();
// The file as it is now (all switches off when it is missing), not the settings in force.
MarketSettings LoadMarketFile();
// Reads the file into the settings in force (start-up, and after the window saves).
void LoadMarketSettings();
MarketSettings GetMarketSettings();
bool SaveMarketSettings(const MarketSettings& settings);
