/*
 * Builds PriceStatistics: AcceptPrice filters and totals asking prices, while AddAuctionPrice
 * totals auction prices unfiltered.
 */
#include "pricing/price_statistics.h"

void AcceptPrice(PriceStatistics& stats, double price) {
  if (stats.high == 0 || (price > stats.high && price < 1.5 * stats.high)) stats.high = price;
  if (stats.low == 0 || (price < stats.low && price > 0.6 * stats.low)) stats.low = price;
  // From high and low 100, 150 changes nothing and is not counted, while 140 first raises high to
  // 140 and is then counted.
  if (price < 1.4 * stats.high && price > 0.6 * stats.low) {
    ++stats.count;
    stats.average += price;
  }
}

void AddAuctionPrice(PriceStatistics& stats, double price) {
  ++stats.auction_count;
  stats.auction += price;
}

void FinishAverages(PriceStatistics& stats) {
  stats.average = stats.count > 0 ? stats.average / stats.count : 0;
  stats.auction = stats.auction_count > 0 ? stats.auction / stats.auction_count : 0;
}
