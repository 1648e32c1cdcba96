// Counters and gauges an outside monitor (Prometheus) reads from /metrics. Each subsystem
// owns its counters as process-wide atomics and adds its families once; the hot paths only
// add to an atomic, and the text is built at scrape time without taking any lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace metrics {

// False once the counters are switched off (hbserver --no-metrics): adds are skipped and
// /metrics is not served. On by default.
bool Enabled();
void SetEnabled(bool on);

class Counter {
 public:
  void Add(uint64_t n = 1) noexcept {
    if (Enabled()) value_.fetch_add(n, std::memory_order_relaxed);
  }
  uint64_t Value() const noexcept { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> value_{0};
};

// A level that goes up and down (sessions open, transfers running). Kept even when the
// counters are off, since callers may read it for their own work.
class Gauge {
 public:
  void Add(int64_t n = 1) noexcept { value_.fetch_add(n, std::memory_order_relaxed); }
  void Sub(int64_t n = 1) noexcept { value_.fetch_sub(n, std::memory_order_relaxed); }
  void Set(int64_t v) noexcept { value_.store(v, std::memory_order_relaxed); }
  int64_t Value() const noexcept { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> value_{0};
};

// One line of a family: its labels already in the text form (`command="100"`, "" for none)
// and its value. Label values come from bounded sets only (numbers of the command set,
// server numbers, HTTP statuses), never from what a client sends.
struct Sample {
  std::string labels;
  double value = 0;
};

struct Family {
  std::string name;  // "hbserver_..." ; counters end in "_total"
  std::string type;  // "counter" or "gauge"
  std::string help;  // one line
  std::function<void(std::vector<Sample>&)> collect;  // appends the family's samples
};

// Adds a family; a family of a name already added replaces it (a subsystem registered twice,
// tests). Families are written in the order first added.
void AddFamily(Family family);
// The text format 0.0.4: "# HELP", "# TYPE" and the samples of each family, LF line ends.
std::string Render();

}  // namespace metrics
