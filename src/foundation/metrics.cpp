/*
 * Keeps a registry of metric families behind one mutex and renders them as Prometheus text. Render
 * copies the registry under the lock, then runs each family's collect callback with no lock held
 * and writes HELP, TYPE and one line per sample.
 */
#include "foundation/metrics.h"

#include <cmath>
#include <cstdio>
#include <mutex>

namespace metrics {
namespace {

std::atomic<bool> g_enabled{true};

struct Registry {
  std::mutex mutex;
  std::vector<Family> families;
};

Registry& GetRegistry() {
  // Built on first use, so families can be added during static start-up in any order.
  static Registry registry;
  return registry;
}

// Integers are written whole (counters pass 2^53 only after years of traffic); anything
// else with enough digits to read back the same double.
std::string ValueText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  char text[40];
  // Whole values below 2^53 print without a fraction, for example 42.0 as "42"; 0.25 goes through
  // %.17g.
  if (v == std::floor(v) && std::fabs(v) < 9.007199254740992e15) {
    std::snprintf(text, sizeof text, "%.0f", v);
  } else {
    std::snprintf(text, sizeof text, "%.17g", v);
  }
  return text;
}

}  // namespace

bool Enabled() { return g_enabled.load(std::memory_order_relaxed); }
void SetEnabled(bool on) { g_enabled.store(on, std::memory_order_relaxed); }

void AddFamily(Family family) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (Family& f : r.families) {
    if (f.name == family.name) {
      // A replaced family keeps its first position in the output.
      f = std::move(family);
      return;
    }
  }
  r.families.push_back(std::move(family));
}

std::string Render() {
  std::vector<Family> families;
  {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Copying releases the lock before the callbacks run, so a callback that calls AddFamily does
    // not deadlock.
    families = r.families;
  }
  std::string out;
  std::vector<Sample> samples;
  for (const Family& f : families) {
    out += "# HELP " + f.name + " " + f.help + "\n";
    out += "# TYPE " + f.name + " " + f.type + "\n";
    samples.clear();
    if (f.collect) f.collect(samples);
    for (const Sample& s : samples) {
      out += f.name;
      if (!s.labels.empty()) out += "{" + s.labels + "}";
      out += " " + ValueText(s.value) + "\n";
    }
  }
  return out;
}

}  // namespace metrics
