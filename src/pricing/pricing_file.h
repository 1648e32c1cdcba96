// Pricing files: "Pricing/<type folder>/<model>.txt" in the override folder, one per model,
// each line " %-60s \n"; fresh for seven days. And the product details found for models.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "pricing/price_statistics.h"

constexpr int64_t kPricingFreshSeconds = 604800;

// What a product's details hold at most.
constexpr size_t kBatteryLifeCapacity = 64;
constexpr size_t kWeightCapacity = 32;
constexpr size_t kDisplayTypeCapacity = 32;
constexpr size_t kResolutionCapacity = 32;
constexpr size_t kWlanCapacity = 63;
constexpr size_t kConnectorsCapacity = 64;
constexpr size_t kScreenSizeCapacity = 32;
// No real dimensions text comes near it; it keeps absurd numbers off the pricing file's line.
constexpr size_t kDimensionsCapacity = 64;

struct ModelDetails {
  std::string weight;
  std::string battery_life;
  std::string display_type;
  std::string wlan;
  std::string screen_size;
  std::string dimensions;
  std::string resolution;
  std::string connectors;
};

// The file name part of a model: "/ \ : * ? " < > |" become "_"; nullopt for an empty model
// or one holding "..". The same for reading and writing.
std::optional<std::string> PricingModelName(const std::string& model);
// The file's path in the override folder; nullopt for a type without folder or a refused model.
std::optional<std::string> PricingFilePath(const std::string& override_folder, int type, const std::string& model);

// The file's bytes: PRICING (and SPECS when `details` is given).
std::string FormatPricingFile(const PriceStatistics& stats, const ModelDetails* details);

struct PricingRecord {
  PriceStatistics stats;
  std::optional<ModelDetails> details;
};
std::optional<PricingRecord> ParsePricingFile(const std::string& text);
std::optional<PricingRecord> ReadPricingFile(int type, const std::string& model);
// Writes the file (nothing when high or the average is 0): stamps `stats` with the current
// time, creates the type's folder, one writer at a time. True when written.
bool WritePricingFile(int type, const std::string& model, PriceStatistics& stats);
// Fresh: stamped at most kPricingFreshSeconds - 1 seconds before `now`, and not after it.
bool PricingIsFresh(int64_t timestamp, int64_t now);

// The product details list: one entry per model for the life of the process, under its own lock.
bool FindModelDetails(const std::string& model, ModelDetails& details);
void AddModelDetails(const std::string& model, const ModelDetails& details);
// Empties the list. For tests only: the server never forgets a model's product details.
void ClearModelDetails();
