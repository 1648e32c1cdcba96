/*
 * Finds one sample line in a /metrics text and reads the number after it.
 */
#include "support/metric_value.h"

#include <cstdlib>
#include <sstream>

#include "foundation/metrics.h"

std::optional<double> MetricValue(const std::string& sample) { return MetricValue(metrics::Render(), sample); }

std::optional<double> MetricValue(const std::string& text, const std::string& sample) {
  std::istringstream lines(text);
  // The trailing space keeps `foo` from matching lines such as `foo_total` or `foo{...}`; the
  // first matching line wins.
  const std::string start = sample + " ";
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, start.size(), start) == 0) return std::strtod(line.c_str() + start.size(), nullptr);
  }
  return std::nullopt;
}
