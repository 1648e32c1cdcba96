// Market pricing of queued client queries ("Pricing/<key>_query.txt") and of finished
// Chromebooks, and the prices a fresh pricing file gives a system record.
#pragma once

#include <string>
#include <vector>

#include "pricing/price_statistics.h"

struct report_system_struct;

// ProcessPricingQuery's answer when a request needs a store but the last connection test did
// not pass: nothing was fetched and the query file is kept for a later try.
constexpr int kPricingQueryOffline = -2;

// Runs every request of the key's query file, writes the pricing files and deletes the
// query file. -1 when the key is not one clean name part (the client link's rule) or the
// file is missing or empty; kPricingQueryOffline (file kept) as above; else the number of
// requests that wrote a pricing file.
int ProcessPricingQuery(const std::string& key);

// Reads the model's pricing file; when fresh, copies the prices into `sys` (when given) by
// type and returns 1; else 0.
int Market_Assign_Asset_Price(int type, const std::string& model, report_system_struct* sys);

struct PriceRequest {
  std::string model;
  std::string query;  // "%s %s %s" of the model and the two descriptive texts, trimmed
  int type = 0;
  PriceStatistics stats;
};
// A request list belongs to one caller (one Chromebook's pricing).
using PriceRequestList = std::vector<PriceRequest>;
void Market_Add_Asset_Price_Request(PriceRequestList& requests, const std::string& model, const std::string& text1,
                                    const std::string& text2, int type, report_system_struct* sys);

// Prices a finished Chromebook as a laptop (type 177) and copies the first request's prices
// into `sys`.
void Market_Get_Price_Request_Values(report_system_struct& sys);
