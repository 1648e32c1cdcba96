// What a query's listings boil down to: the high, low, average and auction average of the
// asking prices, and the asset types (marketplace category numbers) that are priced.
#pragma once

#include <cstdint>
#include <string>

struct PriceStatistics {
  double high = 0, low = 0;
  double average = 0;  // a running total until FinishAverages
  double auction = 0;  // a running total until FinishAverages
  int count = 0;          // accepted prices
  int auction_count = 0;  // auction prices
  int64_t timestamp = 0;  // seconds since 1970
};

// The acceptance rules: high, then low, then the count and total (with the values just set).
void AcceptPrice(PriceStatistics& stats, double price);
void AddAuctionPrice(PriceStatistics& stats, double price);
// Turns the totals into averages: total / count and auction total / auction count, 0 when
// there is nothing to divide (never NaN).
void FinishAverages(PriceStatistics& stats);

// The folder of an asset type ("CPU", "System", "Motherboard", "Memory", "Phone", "Drive",
// "Watch"); "" for a number that is never priced.
std::string AssetTypeFolder(int type);
// The NewEgg category filter appended (after encoding) to the keywords of a type; "" for none.
// `processor` is the system's processor text (Intel/AMD mainboards, server processors).
std::string NewEggCategoryFilter(int type, const std::string& processor);
