// Marketplace answers come from outside hosts: any bytes must give items and product details
// within their fields' capacities, fit for a pricing-file line, without reading outside the
// answer; a product link becomes an address on the NewEgg host or none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pricing/market_queries.h"

namespace {

constexpr const char* kHost = "www.newegg.com";

void CheckLine(const std::string& text, size_t capacity) {
  if (text.size() > capacity) std::abort();
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"') std::abort();
  }
}

void CheckAddress(const std::string& link) {
  const std::string address = NewEggProductAddress(link, kHost);
  if (address.empty()) return;
  if (address.rfind(std::string(kHost) + "/", 0) != 0) std::abort();
  for (char c : address) {
    if (static_cast<unsigned char>(c) <= ' ') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  for (const EbayItem& item : ParseEbayItems(page)) {
    if (item.category.size() > 32 || item.listing_type.size() > 32) std::abort();
    if (!std::isfinite(item.price) || item.price < 0) std::abort();
  }
  for (const NewEggItem& item : ParseNewEggItems(page)) {
    if (item.link.size() > 2048) std::abort();
    if (item.price && (!std::isfinite(*item.price) || *item.price < 0)) std::abort();
    CheckAddress(item.link);
  }
  const int pages = NewEggPageCount(page);
  if (pages < 0 || pages > 100000) std::abort();
  if (const std::optional<ModelDetails> details = ParseProductDetails(page)) {
    CheckLine(details->battery_life, 64);
    CheckLine(details->weight, 32);
    CheckLine(details->display_type, 32);
    CheckLine(details->resolution, 32);
    CheckLine(details->wlan, 63);
    CheckLine(details->connectors, 64);
    CheckLine(details->screen_size, 32);
    CheckLine(details->dimensions, 64);
  }
  CheckAddress(page.substr(0, 256));
  return 0;
}
