// The ring of print requests between the adders (client sessions, the console, Chromebook
// runs) and the one printing thread: a mutex and a condition variable, and a closed state
// that makes adders give up.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "reports/label_printing.h"

struct PrintRequest {
  std::string folder;         // at most 259 characters
  std::string file;           // at most 127 characters
  int command = kPrintLabel;  // kPrintLabel or kPrintReport
  int type_or_copies = 0;     // label type for labels, copies for reports
  std::string template_name;  // at most 31 characters; empty: the template in force
  int extra = 0;
};

class PrintQueue {
 public:
  PrintQueue();
  // Writes the request at the write position; false when kPrintQueueSize requests wait or
  // the queue is closed.
  bool Add(const PrintRequest& request);
  // Waits until a request waits, then takes the one at the read position; nothing once the
  // queue is closed (or `stop` is set before it is).
  std::optional<PrintRequest> Take(const std::atomic<bool>& stop);
  // Closed: adders give up and the taker returns; the waiting requests are dropped.
  void Close();
  void Open();
  bool Closed();
  int Count();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PrintRequest> ring_;
  int read_ = 0, count_ = 0;
  bool closed_ = false;
};

// The server's queue, alive for the whole process.
PrintQueue& LabelPrintQueue();
