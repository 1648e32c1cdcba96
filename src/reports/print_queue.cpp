/*
 * A fixed-size ring of print requests: Add writes at read_ + count_ modulo the size, Take removes
 * at read_ and advances it, and Close empties the ring and wakes every waiting taker.
 */
#include "reports/print_queue.h"

PrintQueue::PrintQueue() : ring_(kPrintQueueSize) {}

bool PrintQueue::Add(const PrintRequest& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A full ring refuses the request instead of overwriting the oldest one.
    if (closed_ || count_ >= kPrintQueueSize) return false;
    ring_[(read_ + count_) % kPrintQueueSize] = request;
    ++count_;
  }
  // The notify happens after the lock is released, so the woken taker can take the mutex at once.
  changed_.notify_one();
  return true;
}

std::optional<PrintRequest> PrintQueue::Take(const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stop || closed_ || count_ > 0; });
  if (stop || closed_) return std::nullopt;
  PrintRequest request = std::move(ring_[read_]);
  read_ = (read_ + 1) % kPrintQueueSize;
  --count_;
  return request;
}

void PrintQueue::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    // Setting count_ to 0 drops the waiting requests without clearing their slots; Open does not
    // bring them back.
    count_ = 0;
  }
  changed_.notify_all();
}

void PrintQueue::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = false;
}

bool PrintQueue::Closed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

int PrintQueue::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

PrintQueue& LabelPrintQueue() {
  // Never destroyed: a printing thread still ending at exit may look at it.
  static PrintQueue* queue = new PrintQueue;
  return *queue;
}
