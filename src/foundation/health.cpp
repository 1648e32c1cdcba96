/*
 * Keeps one list of health checks per subsystem behind a mutex, and runs the checks to list what
 * is not running.
 */
#include "foundation/health.h"

#include <mutex>
#include <utility>

#include "platform/state.h"

namespace {

struct Checks {
  std::mutex mutex;
  std::vector<std::pair<std::string, HealthCheck>> list;
};

Checks& GetChecks() {
  static Checks checks;
  return checks;
}

}  // namespace

void AddHealthCheck(const std::string& subsystem, HealthCheck check) {
  Checks& c = GetChecks();
  std::lock_guard<std::mutex> lock(c.mutex);
  for (auto& entry : c.list) {
    if (entry.first == subsystem) {
      entry.second = std::move(check);
      return;
    }
  }
  c.list.emplace_back(subsystem, std::move(check));
}

std::vector<std::string> ServicesNotRunning() {
  std::vector<std::pair<std::string, HealthCheck>> list;
  {
    Checks& c = GetChecks();
    std::lock_guard<std::mutex> lock(c.mutex);
    // The list is copied so that each check runs without the lock; a check that calls
    // AddHealthCheck would otherwise deadlock on the same non-recursive mutex.
    list = c.list;
  }
  std::vector<std::string> names;
  if (!State().started) names.push_back("start-up");
  for (auto& entry : list) {
    if (entry.second) entry.second(names);
  }
  return names;
}
