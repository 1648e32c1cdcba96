// The one shape of long-running work: Start(), RequestStop(), Join(timeout). No thread is
// ever killed: the work polls its stop flag (or is woken) and returns by itself.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

class Service {
 public:
  virtual ~Service() = default;
  // Starts the work; false when it could not start.
  virtual bool Start() = 0;
  // Asks the work to end; returns at once.
  virtual void RequestStop() = 0;
  // Waits at most `timeout` for the work to end; true when it has.
  virtual bool Join(std::chrono::milliseconds timeout) = 0;
};

// A Service made of one thread running `body(stop_flag)` until it returns. The thread owns
// the body, the stop flag and the running flag (shared with the worker), so a thread that
// outlives its WorkerThread (Join timed out, then the worker was destroyed) reads nothing
// freed. The body must itself not read objects that may go before it ends. Join may be
// called from several threads at once.
class WorkerThread : public Service {
 public:
  explicit WorkerThread(std::function<void(const std::atomic<bool>&)> body);
  ~WorkerThread() override;
  bool Start() override;
  void RequestStop() override;
  bool Join(std::chrono::milliseconds timeout) override;
  bool Running() const;

 private:
  struct Shared {
    std::function<void(const std::atomic<bool>&)> body;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
  };
  std::shared_ptr<Shared> shared_;
  std::mutex mutex_;  // guards thread_ and done_; never held while waiting or joining
  std::thread thread_;
  std::shared_future<void> done_;
};
