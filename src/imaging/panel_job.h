// The background jobs of a console panel (an import, a search, a download): one slot per kind
// of job, a job refused while the one in its slot still runs, and the panel's stop at
// shutdown, after which no job starts and the running ones are asked to end and joined.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/service.h"

class PanelJobs : public Service {
 public:
  using Body = std::function<void(const std::atomic<bool>&)>;

  // `slots` kinds of job; `on_stop` runs after the jobs were asked to stop (to wake a job
  // that waits on a condition of its own).
  explicit PanelJobs(size_t slots, std::function<void()> on_stop = {});

  // Starts `body` in `slot` unless the job there still runs or the panel's jobs are stopped.
  // `starting` runs just before the thread starts (a status line the job may overwrite), and
  // `failed` when the thread could not start. "" when started, else why not: kPanelStopping,
  // `busy` or "The job could not be started".
  std::string StartJob(size_t slot, Body body, const std::string& busy, const std::function<void()>& starting = {},
                       const std::function<void()>& failed = {});
  // Starts `body` in `slot` when nothing runs there (a helper thread the jobs share).
  void KeepRunning(size_t slot, const Body& body);
  bool Running(size_t slot);

  // Jobs are started by the panel's buttons; this only lets them start again after a stop.
  bool Start() override;
  void RequestStop() override;
  bool Join(std::chrono::milliseconds timeout) override;

 private:
  std::mutex mutex_;  // guards the slots and the flag; never held while a thread is joined
  bool stopping_ = false;
  // Shared with a Join under way, so that a job replaced meanwhile stays valid for it.
  std::vector<std::shared_ptr<WorkerThread>> slots_;
  std::function<void()> on_stop_;
};

// The refusal of a job asked for while the server shuts down.
extern const char* const kPanelStopping;
