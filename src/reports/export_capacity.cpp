// FormatCapacity: the capacity text of every report, label and export.
#include <cmath>

#include "foundation/log.h"
#include "profiles/product_store.h"
#include "reports/system_export.h"

namespace {

// With precision zero, C formatting prints nothing at all for the value 0, so the empty result
// falls back to plain "%lld" and 0 comes out as "0".
std::string Whole(long long n) {
  std::string text = FormatText("%.lld", n);
  return text.empty() ? FormatText("%lld", n) : text;
}

// Mode 2 always gives one decimal and mode 3 always gives two. Any other mode drops a fraction
// below 0.2 (2000.1 gives "2000") and rounds up from 0.94 (3.95 gives "4"). A fraction in between
// prints two decimals for mode 1 and one decimal otherwise (465.76 gives "465.8").
std::string Number(double value, int mode) {
  if (mode == 2) return FormatText("%.1f", value);
  if (mode == 3) return FormatText("%.2f", value);
  double whole = std::floor(value);
  double fraction = value - whole;
  if (fraction < 0.2) return Whole(static_cast<long long>(whole));
  if (fraction >= 0.94) return Whole(static_cast<long long>(whole) + 1);
  return FormatText(mode == 1 ? "%.2f" : "%.1f", value);
}

}  // namespace

// Units are decimal, and the first unit whose threshold the megabyte count strictly exceeds wins.
// For example, 500107862016 bytes is 500107.86 MB, which is above 1000, so it prints as "500 GB".
// Exactly 1000 MB stays "1000 MB", and anything at or below 1 MB falls through to KB.
std::string FormatCapacity(uint64_t bytes, int fractional_mode, bool space) {
  double mb = static_cast<double>(bytes) / 1000.0 / 1000.0;
  struct Unit {
    double above, divisor;
    const char* name;
  };
  static const Unit kUnits[] = {{1e12, 1e12, "EB"}, {1e9, 1e9, "PB"}, {1e6, 1e6, "TB"}, {1000, 1000, "GB"}, {1, 1, "MB"}};
  double value = mb * 1000.0;
  const char* unit = "KB";
  for (const Unit& u : kUnits) {
    if (mb > u.above) {
      value = mb / u.divisor;
      unit = u.name;
      break;
    }
  }
  return Number(value, fractional_mode) + (space ? " " : "") + unit;
}

// Takes the fraction mode and the space-before-unit choice from the product settings.
std::string FormatCapacity(uint64_t bytes) {
  auto settings = GetProductSettings();
  return FormatCapacity(bytes, settings->fractional_capacity_storage, settings->capacity_space != 0);
}
