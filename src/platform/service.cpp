#include "platform/service.h"

WorkerThread::WorkerThread(std::function<void(const std::atomic<bool>&)> body)
    : shared_(std::make_shared<Shared>()) {
  shared_->body = std::move(body);
}

WorkerThread::~WorkerThread() {
  RequestStop();
  if (!thread_.joinable()) return;
  // A thread that did not end in time is left to finish on its own, never killed; it keeps
  // the shared state alive for as long as it runs.
  if (done_.valid() && done_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

bool WorkerThread::Start() {
  if (shared_->running.load() || thread_.joinable()) return false;
  shared_->stop.store(false);
  shared_->running.store(true);
  std::promise<void> finished;
  done_ = finished.get_future();
  thread_ = std::thread([shared = shared_, finished = std::move(finished)]() mutable {
    shared->body(shared->stop);
    shared->running.store(false);
    finished.set_value();
  });
  return true;
}

void WorkerThread::RequestStop() { shared_->stop.store(true); }

bool WorkerThread::Join(std::chrono::milliseconds timeout) {
  if (!thread_.joinable()) return true;
  if (done_.wait_for(timeout) != std::future_status::ready) return false;
  thread_.join();
  return true;
}

bool WorkerThread::Running() const { return shared_->running.load(); }
