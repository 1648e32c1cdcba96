/*
 * Runs queued work on one thread in order of due time. After stamps each item with a steady-clock
 * deadline scaled by SleepScale. Run sleeps until the earliest item is due, then takes every due
 * item and runs them with the lock released, so the work itself may call After. Stop clears
 * running_, drops pending work and joins the thread; a later Start makes a new thread.
 */
#include "chromebook/endpoint_waits.h"

#include <vector>

#include "platform/clock.h"

DelayQueue::~DelayQueue() { Stop(); }

void DelayQueue::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) return;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void DelayQueue::Stop() {
  // Pending work is moved out under the lock and destroyed only after the join, outside the lock.
  std::multimap<int64_t, std::function<void()>> dropped;
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    dropped.swap(due_);
    thread = std::move(thread_);
  }
  changed_.notify_all();
  if (thread.joinable()) thread.join();
}

void DelayQueue::After(int64_t ms, std::function<void()> work) {
  int64_t when = SteadyNowMs() + static_cast<int64_t>(static_cast<double>(ms) * SleepScale());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    due_.emplace(when, std::move(work));
  }
  changed_.notify_all();
}

void DelayQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (running_) {
    if (due_.empty()) {
      changed_.wait(lock);
      continue;
    }
    int64_t now = SteadyNowMs();
    if (due_.begin()->first > now) {
      changed_.wait_for(lock, std::chrono::milliseconds(due_.begin()->first - now));
      continue;
    }
    std::vector<std::function<void()>> ready;
    while (!due_.empty() && due_.begin()->first <= now) {
      ready.push_back(std::move(due_.begin()->second));
      due_.erase(due_.begin());
    }
    lock.unlock();
    for (auto& work : ready) work();
    ready.clear();
    lock.lock();
  }
}
