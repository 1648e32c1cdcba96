// A gate that holds a worker thread where a test wants it: the worker arrives and waits,
// the test sees it arrive and opens the gate when it has checked what it wanted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

class Gate {
 public:
  // Called on the worker: waits until the gate is open. Only the first arrival counts for
  // WaitArrived; an open gate lets everyone through at once.
  void Arrive() {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  bool WaitArrived(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return arrived_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool open_ = false;
};

// Runs `call` on its own thread and gives its result when it returns within `limit`.
// Otherwise the gate is opened, so that the call can finish, and nothing is given.
template <typename T>
std::optional<T> ResultWithin(std::chrono::milliseconds limit, Gate& gate, std::function<T()> call) {
  std::future<T> result = std::async(std::launch::async, std::move(call));
  if (result.wait_for(limit) == std::future_status::ready) return result.get();
  gate.Open();
  result.wait();
  return std::nullopt;
}
