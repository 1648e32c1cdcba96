#include "platform/service.h"

WorkerThread::WorkerThread(std::function<void(const std::atomic<bool>&)> body)
    : body_(std::move(body)) {}

WorkerThread::~WorkerThread() {
  RequestStop();
  if (thread_.joinable()) {
    // A thread that did not end in time is left to the process exit, never killed.
    if (done_.valid() && done_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }
}

bool WorkerThread::Start() {
  if (running_.load() || thread_.joinable()) return false;
  stop_.store(false);
  running_.store(true);
  std::promise<void> finished;
  done_ = finished.get_future();
  thread_ = std::thread([this, finished = std::move(finished)]() mutable {
    body_(stop_);
    running_.store(false);
    finished.set_value();
  });
  return true;
}

void WorkerThread::RequestStop() { stop_.store(true); }

bool WorkerThread::Join(std::chrono::milliseconds timeout) {
  if (!thread_.joinable()) return true;
  if (done_.wait_for(timeout) != std::future_status::ready) return false;
  thread_.join();
  return true;
}
