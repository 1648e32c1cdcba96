#include "platform/service.h"

WorkerThread::WorkerThread(std::function<void(const std::atomic<bool>&)> body)
    : shared_(std::make_shared<Shared>()) {
  shared_->body = std::move(body);
}

WorkerThread::~WorkerThread() {
  RequestStop();
  if (Join(std::chrono::milliseconds(0))) return;
  // A thread that did not end in time is left to finish on its own, never killed; it keeps
  // the shared state alive for as long as it runs.
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) thread_.detach();
}

bool WorkerThread::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (shared_->running.load() || thread_.joinable()) return false;
  shared_->stop.store(false);
  shared_->running.store(true);
  std::promise<void> finished;
  done_ = finished.get_future().share();
  thread_ = std::thread([shared = shared_, finished = std::move(finished)]() mutable {
    shared->body(shared->stop);
    shared->running.store(false);
    finished.set_value();
  });
  return true;
}

void WorkerThread::RequestStop() { shared_->stop.store(true); }

bool WorkerThread::Join(std::chrono::milliseconds timeout) {
  std::shared_future<void> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return true;
    done = done_;
  }
  if (done.wait_for(timeout) != std::future_status::ready) return false;
  // The body has returned; whoever takes the thread first joins it.
  std::thread ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended = std::move(thread_);
  }
  if (ended.joinable()) ended.join();
  return true;
}

bool WorkerThread::Running() const { return shared_->running.load(); }
