/*
 * Runs one script at a time on a detached thread and keeps what the run is doing in a State shared
 * with that thread behind its own mutex. Start marks a run as going and notes the script. The
 * run's thread then records each line the device reports, and at the end it clears the line and
 * stores a description of the outcome. The getters read the same fields under that lock, and every
 * call to `changed` is made with the lock released.
 */
#include "console/script_test_run.h"

#include <mutex>
#include <thread>

#include "erp/script_engine.h"

struct ScriptTestRun::State {
  mutable std::mutex mutex;
  bool running = false;
  int line = -1;
  std::string script;
  std::string outcome;
};

namespace {

std::string Describe(const ScriptOutcome& outcome) {
  std::string text = outcome.completed ? "The script ran to its end." : "The script stopped before its end.";
  for (const std::string& error : outcome.errors) text += "\r\n" + error;
  return text + "\r\nIts steps are in the debug log.";
}

}  // namespace

ScriptTestRun::ScriptTestRun() : state_(std::make_shared<State>()) {}

bool ScriptTestRun::Start(const std::string& name, std::function<void()> changed) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->running) return false;
    state_->running = true;
    state_->line = -1;
    state_->script = name;
    state_->outcome = "Running " + name + "...";
  }
  // The thread holds its own copy of the pointer, so State lives as long as the run.
  std::shared_ptr<State> state = state_;
  changed();
  std::thread([state, name, changed] {
    ScriptDevice device;
    device.on_line = [state, changed](int line) {
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->line = line;
      }
      changed();
    };
    const ScriptOutcome outcome = ParseScript(name, device);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->running = false;
      state->line = -1;
      state->outcome = Describe(outcome);
    }
    changed();
  }).detach();
  return true;
}

bool ScriptTestRun::Running() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->running;
}

int ScriptTestRun::Line() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->line;
}

std::string ScriptTestRun::Script() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->script;
}

std::string ScriptTestRun::Outcome() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->outcome;
}
