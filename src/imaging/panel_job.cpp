/*
 * Keeps one worker thread per slot behind a single mutex. StartJob and KeepRunning replace a
 * slot's thread only once it has ended. RequestStop sets the stopping flag and asks each slot's
 * thread to stop. Join copies the slot pointers under the lock and waits outside it. Start clears
 * the flag so jobs may begin again after a stop.
 */
#include "imaging/panel_job.h"

#include <algorithm>
#include <utility>

const char* const kPanelStopping = "The server is shutting down";

PanelJobs::PanelJobs(size_t slots, std::function<void()> on_stop) : slots_(slots), on_stop_(std::move(on_stop)) {}

std::string PanelJobs::StartJob(size_t slot, Body body, const std::string& busy, const std::function<void()>& starting,
                                const std::function<void()>& failed) {
  // The job it replaces has ended; it is let go only once the lock is given back.
  std::shared_ptr<WorkerThread> ended;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return kPanelStopping;
  std::shared_ptr<WorkerThread>& job = slots_.at(slot);
  // A slot holding a finished thread is not busy; only a thread that still runs refuses the
  // request.
  if (job && job->Running()) return busy;
  ended = std::move(job);
  job = std::make_shared<WorkerThread>(std::move(body));
  // starting runs under the lock and before the thread starts, so whatever it writes comes before
  // anything the job writes.
  if (starting) starting();
  if (job->Start()) return {};
  if (failed) failed();
  return "The job could not be started";
}

void PanelJobs::KeepRunning(size_t slot, const Body& body) {
  std::shared_ptr<WorkerThread> ended;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return;
  std::shared_ptr<WorkerThread>& job = slots_.at(slot);
  if (job && job->Running()) return;
  ended = std::move(job);
  // The body is taken by const reference and copied into the new thread, so the caller's body
  // stays usable for a later call; a failed Start is not reported.
  job = std::make_shared<WorkerThread>(body);
  job->Start();
}

bool PanelJobs::Running(size_t slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::shared_ptr<WorkerThread>& job = slots_.at(slot);
  return job && job->Running();
}

bool PanelJobs::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
  return true;
}

void PanelJobs::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (const std::shared_ptr<WorkerThread>& job : slots_) {
      if (job) job->RequestStop();
    }
  }
  // on_stop_ runs after the lock is released, so it may call Running or StartJob without
  // deadlocking on the non-recursive mutex.
  if (on_stop_) on_stop_();
}

bool PanelJobs::Join(std::chrono::milliseconds timeout) {
  std::vector<std::shared_ptr<WorkerThread>> jobs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::shared_ptr<WorkerThread>& job : slots_) {
      if (job) jobs.push_back(job);
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool ended = true;
  for (const std::shared_ptr<WorkerThread>& job : jobs) {
    // Every job's wait gets what remains of one shared deadline, so all waits together take about
    // `timeout`; a negative remainder is clamped to 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Every job is joined even after an earlier one timed out; `ended` stays false once any join
    // fails.
    ended = job->Join(std::max(left, std::chrono::milliseconds(0))) && ended;
  }
  return ended;
}
