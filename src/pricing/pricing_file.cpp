/*
 * Maps a model and asset type to a text file under the override folder, formats PriceStatistics
 * and optional model details into it, and reads it back. WritePricingFile stamps the statistics,
 * adds any details the process list holds for the model, and saves under one process-wide lock.
 * ReadPricingFile resolves the same path and hands the text to ParsePricingFile.
 */
#include "pricing/pricing_file.h"

#include <mutex>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

// A pricing file is a few hundred bytes; anything far larger is not one.
constexpr size_t kPricingFileLimit = 64u << 10;

// File writes are serialised: two queries for one model must not interleave their saves.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

// One line of the file: the text left-aligned in 60 columns between blanks.
std::string Line(const std::string& text) { return FormatText(" %-60s \r\n", text.c_str()); }

std::string DetailLine(const char* key, const std::string& value) {
  // The value goes through IniSafeString and is put in double quotes, with a trailing blank before
  // the padding.
  return Line(FormatText("%s = \"%s\" ", key, IniSafeString(value).c_str()));
}

}  // namespace

std::optional<std::string> PricingModelName(const std::string& model) {
  // Any "..", anywhere in the model, refuses the whole name rather than being replaced: "A..B"
  // gives nullopt, while "A/B:C" gives "A_B_C".
  if (model.empty() || model.find("..") != std::string::npos) return std::nullopt;
  std::string name = model;
  for (char& c : name) {
    switch (c) {
      case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|': c = '_'; break;
      default: break;
    }
  }
  return name;
}

std::optional<std::string> PricingFilePath(const std::string& override_folder, int type, const std::string& model) {
  std::string folder = AssetTypeFolder(type);
  std::optional<std::string> name = PricingModelName(model);
  if (override_folder.empty() || folder.empty() || !name) return std::nullopt;
  // An empty override folder also gives nullopt; the folder is used as given, with no separator
  // added after it, and the rest is joined with backslashes.
  return override_folder + "Pricing\\" + folder + "\\" + *name + ".txt";
}

std::string FormatPricingFile(const PriceStatistics& stats, const ModelDetails* details) {
  std::string text = Line("") + Line("[PRICING]");
  // Each price is printed with two decimals, so 12.5 is written as 12.50.
  text += Line(FormatText("PRICE_HIGH      = %2.2lf ", stats.high));
  text += Line(FormatText("PRICE_LOW       = %2.2lf ", stats.low));
  text += Line(FormatText("PRICE_AVG       = %2.2lf ", stats.average));
  text += Line(FormatText("PRICE_AUCTION   = %2.2lf ", stats.auction));
  text += Line(FormatText("PRICE_COUNT     = %d ", stats.count));
  text += Line(FormatText("PRICE_TIMESTAMP = %lld ", static_cast<long long>(stats.timestamp)));
  if (details) {
    text += Line("") + Line("[SPECS]");
    text += DetailLine("MODEL_WEIGHT", details->weight);
    text += DetailLine("MODEL_DIMENSIONS", details->dimensions);
    text += DetailLine("MODEL_DISP_TYPE", details->display_type);
    text += DetailLine("MODEL_BATTERY_LIFE", details->battery_life);
    text += DetailLine("MODEL_RESOLUTION", details->resolution);
    text += DetailLine("MODEL_SCREEN_SIZE", details->screen_size);
    text += DetailLine("MODEL_WLAN", details->wlan);
  }
  return text;
}

std::optional<PricingRecord> ParsePricingFile(const std::string& text) {
  const std::string pricing = "[PRICING]";
  // Text without "[PRICING]" is no pricing file; "[SPECS]" is looked for the same way, anywhere in
  // the text.
  if (text.find(pricing) == std::string::npos) return std::nullopt;
  PricingRecord record;
  PriceStatistics& stats = record.stats;
  GetIniValue(text, pricing, "PRICE_HIGH", stats.high);
  GetIniValue(text, pricing, "PRICE_LOW", stats.low);
  GetIniValue(text, pricing, "PRICE_AVG", stats.average);
  GetIniValue(text, pricing, "PRICE_AUCTION", stats.auction);
  GetIniValue(text, pricing, "PRICE_COUNT", stats.count);
  GetIniValue(text, pricing, "PRICE_TIMESTAMP", stats.timestamp);
  const std::string section = "[SPECS]";
  if (text.find(section) != std::string::npos) {
    ModelDetails details;
    GetIniValue(text, section, "MODEL_WEIGHT", details.weight, kWeightCapacity);
    GetIniValue(text, section, "MODEL_DIMENSIONS", details.dimensions);
    GetIniValue(text, section, "MODEL_DISP_TYPE", details.display_type, kDisplayTypeCapacity);
    GetIniValue(text, section, "MODEL_BATTERY_LIFE", details.battery_life, kBatteryLifeCapacity);
    GetIniValue(text, section, "MODEL_RESOLUTION", details.resolution, kResolutionCapacity);
    GetIniValue(text, section, "MODEL_SCREEN_SIZE", details.screen_size, kScreenSizeCapacity);
    GetIniValue(text, section, "MODEL_WLAN", details.wlan, kWlanCapacity);
    // details is set whenever the SPECS section is present, even if none of its keys are found.
    record.details = details;
  }
  return record;
}

std::optional<PricingRecord> ReadPricingFile(int type, const std::string& model) {
  std::optional<std::string> path = PricingFilePath(State().override_folder, type, model);
  std::string text;
  // nullopt when the path is refused, the read fails, or ParsePricingFile refuses the text;
  // kPricingFileLimit is passed to the read as its bound.
  if (!path || !fs::ReadText(fs::Resolve(*path), text, kPricingFileLimit)) return std::nullopt;
  return ParsePricingFile(text);
}

bool WritePricingFile(int type, const std::string& model, PriceStatistics& stats) {
  // Checked before the path, so empty statistics are neither stamped nor logged.
  if (stats.high == 0 || stats.average == 0) return false;
  std::optional<std::string> path = PricingFilePath(State().override_folder, type, model);
  if (!path) {
    WriteLogF(1, "No pricing file for Model : %s    |   Type: %d\n", model.c_str(), type);
    return false;
  }
  // The caller's stats are stamped before formatting so the file carries the time; the stamp stays
  // even if the save fails.
  stats.timestamp = DateNow();
  ModelDetails details;
  bool has_details = FindModelDetails(model, details);
  std::string bytes = FormatPricingFile(stats, has_details ? &details : nullptr);
  std::string file = fs::Resolve(*path);
  // Only directory creation and the save run under the lock; the bytes are built before it is
  // taken.
  std::lock_guard<std::mutex> lock(WriteMutex());
  // The directory created is everything before the last '/' of the resolved path.
  bool written = fs::CreateDirectories(file.substr(0, file.rfind('/'))) && fs::SaveFile(file, bytes);
  if (!written) WriteLogF(1, "Can not write %s\n", path->c_str());
  return written;
}

// A stamp ahead of the clock was not written by this server's clock: not trusted as fresh.
bool PricingIsFresh(int64_t timestamp, int64_t now) {
  // With now at 604800, a stamp of 1 is fresh, a stamp of 0 is not, and a stamp of 604801 lies
  // after now and is not fresh either.
  return timestamp <= now && now - timestamp < kPricingFreshSeconds;
}
