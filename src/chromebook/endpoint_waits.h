// The endpoint's timed answers: work run once its time has come, on one thread, so that the
// pause before a device's answer holds no HTTP thread and delays no other device.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class DelayQueue {
 public:
  ~DelayQueue();
  void Start();
  // Ends the thread; work not yet due is dropped (its replies close their connections).
  void Stop();
  // Runs `work` after `ms` milliseconds (scaled as every long wait is). Dropped when stopped.
  void After(int64_t ms, std::function<void()> work);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<int64_t, std::function<void()>> due_;  // steady milliseconds -> work
  bool running_ = false;
  std::thread thread_;
};
