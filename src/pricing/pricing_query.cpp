// Queued client queries: "Pricing\<key>_query.txt" in the override folder names the models
// to price; each request that finds prices writes the model's pricing file.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ini.h"
#include "foundation/internet.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "pricing/market_pricing.h"
#include "pricing/market_queries.h"
#include "pricing/pricing_file.h"

namespace {

// The key becomes part of a file name that is read and then deleted. The client link queues
// only keys that are one clean name part (no separator, drive colon, wildcard or control
// character, not "." or ".."); the same rule here, so a queued key is never refused later and
// none can name a file in another folder.
bool IsPlainKey(const std::string& key) { return !key.empty() && fs::CleanNamePart(key) == key; }

struct QueryRequest {
  std::string model, ebay_query, newegg_query;
  int type = 0, ebay = 0, newegg = 0;
};

// False when the file has no such request section.
bool ReadRequest(const std::string& text, int index, QueryRequest& request) {
  const std::string section = FormatText("[REQUEST_%d]", index);
  if (text.find(section) == std::string::npos) return false;
  GetIniValue(text, section, "MODEL", request.model);
  GetIniValue(text, section, "TYPE", request.type);
  GetIniValue(text, section, "EBAY", request.ebay);
  GetIniValue(text, section, "EBAY_QUERY", request.ebay_query);
  GetIniValue(text, section, "NEWEGG", request.newegg);
  GetIniValue(text, section, "NEWEGG_QUERY", request.newegg_query);
  return true;
}

// Whether the request asks a store that is switched on, for a type that is priced.
bool NeedsFetch(const QueryRequest& request) {
  if (AssetTypeFolder(request.type).empty()) return false;
  return (request.ebay == 1 && EbayPricingOn()) || (request.newegg == 1 && NewEggPricingOn());
}

// One request's lookups; true when its pricing file was written.
bool RunRequest(const QueryRequest& request) {
  if (AssetTypeFolder(request.type).empty()) {
    WriteLogF(1, "ProcessPricingQuery - type %d of %s is not priced\n", request.type, request.model.c_str());
    return false;
  }
  PriceStatistics stats;
  if (request.ebay == 1 && EbayPricingOn()) QueryEbayForPricing(request.ebay_query, 50, request.type, stats);
  if (request.newegg == 1 && NewEggPricingOn()) {
    QueryNewEggForPricing(request.model, request.newegg_query, "", request.type, stats);
  }
  FinishAverages(stats);
  return WritePricingFile(request.type, request.model, stats);
}

}  // namespace

int ProcessPricingQuery(const std::string& key) {
  if (!IsPlainKey(key)) {
    WriteLogF(1, "ProcessPricingQuery - refused query name %s\n", key.c_str());
    return -1;
  }
  const std::string& override_folder = State().override_folder;
  const std::string path = override_folder + "Pricing\\" + key + "_query.txt";
  std::optional<std::string> text;
  if (!override_folder.empty()) text = LoadSettingsText(fs::Resolve(path));
  if (!text) {
    WriteLogF(1, "ProcessPricingQuery - no query file %s\n", path.c_str());
    return -1;
  }
  int count = 0;
  GetIniValue(*text, "[ASSET_PRICING]", "REQUESTS", count);
  WriteLogF(1, "ProcessPricingQuery(%s) : %d requests\n", key.c_str(), count);
  // The sections bound the walk, whatever count the file claims.
  std::vector<QueryRequest> requests;
  for (int i = 0; i < count; ++i) {
    QueryRequest request;
    if (!ReadRequest(*text, i, request)) break;
    requests.push_back(request);
  }
  // Without a passed connection test no store answers: the query is kept for a later try
  // rather than deleted as done.
  const bool needs_fetch = std::any_of(requests.begin(), requests.end(), NeedsFetch);
  if (needs_fetch && !InternetTestPassed()) {
    WriteLogF(1, "ProcessPricingQuery(%s) - no Internet connection, query kept\n", key.c_str());
    return kPricingQueryOffline;
  }
  int written = 0;
  for (const QueryRequest& request : requests) {
    if (RunRequest(request)) ++written;
  }
  if (std::remove(fs::Resolve(path).c_str()) != 0) WriteLogF(1, "Can not delete %s\n", path.c_str());
  return written;
}
