// The script editor's test run: one script run as device 9999 on a thread of its own, so the
// console stays free to answer the boxes the script shows; what it is doing and how it ended.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ScriptTestRun {
 public:
  ScriptTestRun();
  // Starts the run of script `name`; false while an earlier run is going. `changed` is called
  // (on the run's thread) whenever the line being run or the outcome changes.
  bool Start(const std::string& name, std::function<void()> changed);
  bool Running() const;
  // The index of the line being run; -1 when none is known.
  int Line() const;
  // The script of the last run ("" before any).
  std::string Script() const;
  // How the last run ended ("" before any).
  std::string Outcome() const;

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the run's thread, which may outlast a caller
};
