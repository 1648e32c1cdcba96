/*
 * Reads and writes market.ini, where each store's section holds five PRICE_ switches. Parsing also
 * totals the switches per store and per item kind. The settings in force are one mutex-guarded
 * copy: LoadMarketSettings replaces it and GetMarketSettings hands it out by value.
 */
#include "erp/market_settings.h"

#include <mutex>

#include "erp/erp_files.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

// Key and its padding up to the "=", in item order.
const std::array<const char*, kMarketItemCount> kPriceKeys = {
    "PRICE_SYS      ", "PRICE_MB       ", "PRICE_CPU      ", "PRICE_MEM      ", "PRICE_HDD      "};

// Guards `market`. Parsing happens before the lock is taken, so only the assignment is held under
// it.
std::mutex market_mutex;
MarketSettings market;

// Cuts the key at its padding: "PRICE_MB       " gives "PRICE_MB".
std::string KeyOf(int item) {
  std::string key = kPriceKeys[item];
  return key.substr(0, key.find(' '));
}

}  // namespace

const std::array<std::string, kMarketStoreCount>& MarketStoreNames() {
  static const std::array<std::string, kMarketStoreCount> kNames = {"EBay", "NewEgg"};
  return kNames;
}

MarketSettings ParseMarketSettings(const std::string& text) {
  MarketSettings settings;
  // The sums start at zero and add each value read. With [EBay] PRICE_SYS=1 and PRICE_MEM=1,
  // store_sum[0] is 2, and item_sum[0] and item_sum[3] are each 1.
  for (int s = 0; s < kMarketStoreCount; ++s) {
    const std::string section = "[" + MarketStoreNames()[s] + "]";
    for (int i = 0; i < kMarketItemCount; ++i) {
      GetIniValue(text, section, KeyOf(i), settings.price[s][i]);
      settings.store_sum[s] += settings.price[s][i];
      settings.item_sum[i] += settings.price[s][i];
    }
  }
  return settings;
}

std::string FormatMarketSettings(const MarketSettings& settings) {
  std::string text;
  for (int s = 0; s < kMarketStoreCount; ++s) {
    text += FormatText("[%s]\n", MarketStoreNames()[s].c_str());
    // The padded key lines up the "=", as in "PRICE_SYS      = 1 ".
    for (int i = 0; i < kMarketItemCount; ++i) text += FormatText("%s= %d \n", kPriceKeys[i], settings.price[s][i]);
    text += "\n";
  }
  return fs::ToCrLf(text);
}

std::string MarketSettingsPath() { return ErpConfigFilePath("market.ini"); }

MarketSettings LoadMarketFile() { return ParseMarketSettings(LoadSettingsText(MarketSettingsPath()).value_or("")); }

void LoadMarketSettings() {
  std::optional<std::string> text = LoadSettingsText(MarketSettingsPath());
  // When no text is loaded, the settings in force stay as they were, unlike LoadMarketFile, which
  // gives all switches off.
  if (!text) return;
  const MarketSettings loaded = ParseMarketSettings(*text);
  std::lock_guard<std::mutex> lock(market_mutex);
  market = loaded;
}

MarketSettings GetMarketSettings() {
  std::lock_guard<std::mutex> lock(market_mutex);
  return market;
}

bool SaveMarketSettings(const MarketSettings& settings) {
  // Only the file changes; LoadMarketSettings must run afterwards for the new switches to take
  // effect.
  return SaveErpConfigFile("market.ini", FormatMarketSettings(settings));
}
