/*
 * Holds the lists of steps and the option sources that other parts register, all under one mutex.
 * Each runner copies its list under the lock and runs the copy outside it, so a step may register
 * further steps or sources without deadlock; a step added during a run first runs on the next run.
 * GetProfileHooks builds the hook table once, with the label templates and option lists filled
 * from the server settings and the registered sources.
 */
#include "profiles/profile_hooks.h"

#include <map>
#include <mutex>

#include "foundation/server_settings.h"

namespace {

struct Steps {
  std::mutex mutex;
  std::vector<std::function<void()>> panel_open;
  std::vector<std::function<void()>> profile_loaded;
  std::map<std::string, std::function<std::vector<std::string>()>> option_sources;
};

Steps& TheSteps() {
  static Steps steps;
  return steps;
}

void RunAll(std::vector<std::function<void()>> Steps::*list) {
  std::vector<std::function<void()>> steps;
  {
    std::lock_guard<std::mutex> lock(TheSteps().mutex);
    steps = TheSteps().*list;
  }
  for (const auto& step : steps) step();
}

// An unknown key gives an empty list; a found source is called after the lock is released.
std::vector<std::string> OptionsFromSource(const std::string& key) {
  std::function<std::vector<std::string>()> source;
  {
    std::lock_guard<std::mutex> lock(TheSteps().mutex);
    auto it = TheSteps().option_sources.find(key);
    if (it == TheSteps().option_sources.end()) return {};
    source = it->second;
  }
  return source();
}

}  // namespace

ProfileHooks& GetProfileHooks() {
  static ProfileHooks hooks = [] {
    ProfileHooks h;
    // By default the device and system label templates come from the server settings read at that
    // moment.
    h.fill_current_templates = [](ProductSettings& s) {
      ServerSettings server = GetServerSettings();
      s.label_template = server.label_drive;
      s.system_label_template = server.label_system;
    };
    h.options_for = OptionsFromSource;
    return h;
  }();
  return hooks;
}

void AddPxePanelOpenStep(std::function<void()> step) {
  std::lock_guard<std::mutex> lock(TheSteps().mutex);
  TheSteps().panel_open.push_back(std::move(step));
}

void RunPxePanelOpenSteps() { RunAll(&Steps::panel_open); }

void AddProfileLoadedStep(std::function<void()> step) {
  std::lock_guard<std::mutex> lock(TheSteps().mutex);
  TheSteps().profile_loaded.push_back(std::move(step));
}

void RunProfileLoadedSteps() { RunAll(&Steps::profile_loaded); }

void SetOptionSource(const std::string& key, std::function<std::vector<std::string>()> source) {
  std::lock_guard<std::mutex> lock(TheSteps().mutex);
  // A later source for the same key replaces the earlier one.
  TheSteps().option_sources[key] = std::move(source);
}
