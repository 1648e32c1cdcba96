/*
 * Runs posted tasks one at a time on the thread that calls RunMainLoop, in the order they were
 * posted, until QuitMainLoop is called.
 */
#include "platform/main_loop.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

std::mutex loop_mutex;
std::condition_variable loop_wake;
std::deque<std::function<void()>> tasks;
bool quit = false;

}  // namespace

void PostToMainLoop(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(loop_mutex);
    tasks.push_back(std::move(task));
  }
  loop_wake.notify_one();
}

void RunMainLoop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(loop_mutex);
      loop_wake.wait(lock, [] { return quit || !tasks.empty(); });
      // Quitting does not drop work: tasks already queued still run, and the loop returns only
      // once the queue is empty.
      if (tasks.empty()) return;
      task = std::move(tasks.front());
      tasks.pop_front();
    }
    // The task runs without the lock held, so it may post more tasks itself.
    task();
  }
}

void QuitMainLoop() {
  {
    std::lock_guard<std::mutex> lock(loop_mutex);
    quit = true;
  }
  loop_wake.notify_one();
}
