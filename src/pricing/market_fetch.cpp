#include <memory>

#include "erp/market_settings.h"
#include "foundation/internet.h"
#include "foundation/internet_settings.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"
#include "platform/state.h"
#include "pricing/market_queries.h"

namespace {

// A result page of either store is some hundred kilobytes; a larger answer is not one.
constexpr size_t kLargestMarketPage = 8 * 1024 * 1024;

}  // namespace

std::string EncodeKeywords(const std::string& text) { return PercentEncode(text); }

bool FetchMarketPage(const std::string& address, std::string& page) {
  page.clear();
  // A forced test keeps the session open after a failed fetch; the stores are asked only
  // after the test file came.
  if (!InternetConnected() || !InternetTestPassed()) {
    WriteLog("eBayQuery: no Internet connection, nothing fetched\n", 0);
    return false;
  }
  std::unique_ptr<InternetRequest> request = OpenURL(address, 1);
  if (!request) {
    WriteLog("eBayQuery InternetHandle : Failed to connect\n", 0);
    return false;
  }
  const InternetSettings settings = GetInternetSettings();
  SetProxyCredentials(request.get(), settings.proxy_user, settings.proxy_password);
  switch (ReadBody(*request, kLargestMarketPage, page)) {
    case BodyRead::kWhole:
      return true;
    case BodyRead::kBroken:
      WriteLog("eBayQuery: the transfer broke off\n", 0);
      break;
    case BodyRead::kTooLarge:
      WriteLogF(0, "eBayQuery: the answer is larger than %zu bytes\n", kLargestMarketPage);
      break;
  }
  page.clear();
  return false;
}

bool MarketPause() { return SleepUnlessStopped(100, State().stop); }

bool EbayPricingOn() { return GetMarketSettings().store_sum[0] > 0; }
bool NewEggPricingOn() { return GetMarketSettings().store_sum[1] > 0; }
