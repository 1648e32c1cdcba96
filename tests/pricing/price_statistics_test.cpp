/*
 * Tests how market prices are accumulated and the tables keyed by type number. AcceptPrice folds
 * one fixed price into high, low, count and a running total, and AddAuctionPrice keeps auction
 * prices in a total and count of their own. FinishAverages, run after the last price, turns both
 * totals into averages. AssetTypeFolder and NewEggCategoryFilter map a type number (and, for some
 * types, the processor name) to a folder name and a category filter, giving "" for types they do
 * not know.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pricing/price_statistics.h"

namespace {

struct Offer {
  std::vector<double> prices;
  double high, low;
  int count;
  double average;
};

TEST(PriceStatistics, AcceptanceRulesInOrder) {
  // In the first row, 100 sets both ends, 140 raises the high and 90 lowers the low, so the total
  // of 330 over 3 gives 110.
  const std::vector<Offer> cases = {
      // 250 is neither below 1.5 x 140 nor below 1.4 x 140; 50 is not above 0.6 x 90.
      {{100, 140, 90, 250, 50}, 140, 90, 3, 110},
      // 200 lies below 1.5 x 140: it raises the high, and is counted against the new high.
      {{100, 140, 200}, 200, 100, 3, 440.0 / 3},
      // The first price sets both ends; a price far above is counted neither as high nor in the total.
      {{100, 1000}, 100, 100, 1, 100},
      // A price below 0.6 x low moves nothing.
      {{100, 59}, 100, 100, 1, 100},
      {{}, 0, 0, 0, 0},
  };
  for (const Offer& offer : cases) {
    PriceStatistics stats;
    for (double p : offer.prices) AcceptPrice(stats, p);
    // Without this call, average would still hold the running total.
    FinishAverages(stats);
    SCOPED_TRACE(::testing::PrintToString(offer.prices));
    EXPECT_EQ(stats.high, offer.high);
    EXPECT_EQ(stats.low, offer.low);
    EXPECT_EQ(stats.count, offer.count);
    EXPECT_DOUBLE_EQ(stats.average, offer.average);
  }
}

TEST(PriceStatistics, AuctionPricesAreAveragedApart) {
  PriceStatistics stats;
  AddAuctionPrice(stats, 10);
  AddAuctionPrice(stats, 500);
  AcceptPrice(stats, 100);
  FinishAverages(stats);
  EXPECT_EQ(stats.auction_count, 2);
  // Auction prices pass no acceptance rule: 10 and 500 are both kept, (10 + 500) / 2 = 255, and
  // neither touches high or count.
  EXPECT_DOUBLE_EQ(stats.auction, 255);
  EXPECT_EQ(stats.high, 100);
  EXPECT_EQ(stats.count, 1);
}

TEST(PriceStatistics, NoPricesGiveZeroNeverNaN) {
  PriceStatistics stats;
  AcceptPrice(stats, 100);
  FinishAverages(stats);
  // With no auction prices the average is 0 rather than 0 / 0.
  EXPECT_EQ(stats.auction, 0);
  EXPECT_FALSE(std::isnan(stats.auction));
  PriceStatistics empty;
  FinishAverages(empty);
  EXPECT_EQ(empty.average, 0);
  EXPECT_EQ(empty.auction, 0);
}

TEST(AssetTypes, FoldersOfTheTypeNumbers) {
  const std::vector<std::pair<int, const char*>> cases = {
      {164, "CPU"},         {177, "System"},   {111422, "System"}, {179, "System"},  {111418, "System"},
      {1244, "Motherboard"}, {170083, "Memory"}, {9355, "Phone"},    {51268, "Drive"}, {56083, "Drive"},
      {80053, "Drive"},     {131553, "Drive"}, {175669, "Drive"},  {175670, "Drive"}, {178893, "Watch"},
      {999, ""},            {0, ""},           {-1, ""},
  };
  for (const auto& [type, folder] : cases) EXPECT_EQ(AssetTypeFolder(type), folder) << type;
}

TEST(AssetTypes, NewEggCategoryFilters) {
  struct Case {
    int type;
    const char* processor;
    const char* filter;
  };
  // Types 1244 and 164 choose their filter by processor text (Intel or AMD, Xeon or not). Types
  // 51268 and 178893 have a folder but no filter.
  const std::vector<Case> cases = {
      {177, "", "&NValue=100006740"},
      {111422, "", "&NValue=100006740"},
      {179, "", "&NValue=100019096"},
      {111418, "", "&NValue=100019096"},
      {9355, "", "&NValue=100161551"},
      {56083, "", "&NValue=100167523"},
      {131553, "", "&NValue=100167525"},
      {170083, "", "&NValue=100007611"},
      {175669, "", "&NValue=100011693"},
      {1244, "Intel(R) Core(TM) i5-8250U", "+Motherboard&NValue=100007627"},
      {1244, "AMD Ryzen 5 3500U", "+Motherboard&NValue=100007625"},
      {164, "Intel(R) Xeon(R) Server E5-2640", "+Processor&NValue=100008494"},
      {164, "Intel(R) Core(TM) i7-8650U", "+Processor&NValue=100007671"},
      {51268, "", ""},
      {178893, "", ""},
      {999, "Intel", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NewEggCategoryFilter(c.type, c.processor), c.filter) << c.type << " " << c.processor;
  }
}

}  // namespace
