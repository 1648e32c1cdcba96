// The waiting entries of the deferred queue: producers add, the one processor takes the next
// entry, works on it outside the lock and then finishes or holds it. One mutex guards the
// list and the sequence numbers; files are written and removed outside it.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "database/deferred_store.h"

constexpr int kDeferredCapacity = 4096;

struct WaitingEntry {
  uint64_t seq = 0;
  DeferredEntry entry;
  int64_t held_until_ms = -1;  // a DB_OEMFILE entry kept after its attempts: next try
  std::time_t stored_at = 0;   // date clock; an entry taken up from disk: its file's time
};

// How full the queue is, for /metrics.
struct DeferredQueueLevel {
  int length = 0;                  // as Waiting() counts
  int64_t oldest_age_seconds = 0;  // 0 when nothing waits
};

struct TakenEntry {
  uint64_t seq = 0;
  int position = 0;  // place in the 4096-entry ring, for the log
  bool held = false;
  DeferredEntry entry;
};

class DeferredQueue {
 public:
  // `capacity`: the most entries that may wait (the server's ring holds 4096).
  explicit DeferredQueue(std::string folder, int capacity = kDeferredCapacity);
  // Stores the entry: true once it is on disk, with its ring position and the number now
  // waiting. False when the queue is full or the disk refused it.
  bool Add(const DeferredEntry& entry, int& position, int& waiting);
  // The oldest entry that may be worked on at `now_ms`: DB_OEMFILE entries behind a held one
  // wait for it, which is offered again once its time has come; other kinds go on.
  std::optional<TakenEntry> Next(int64_t now_ms);
  // The entry's work is over: its file goes, then the entry.
  void Finish(uint64_t seq);
  // Keeps a DB_OEMFILE entry to be tried again at `until_ms`.
  void Hold(uint64_t seq, int64_t until_ms);
  int Waiting();
  // The level at `now` (date clock). Reads only what is in memory: before the queue is opened
  // (the processor's first pass) it shows empty rather than reading the disk for a scrape.
  DeferredQueueLevel Level(std::time_t now);

 private:
  void OpenLocked();

  DeferredStore store_;
  const int capacity_;
  std::mutex mutex_;
  bool opened_ = false;
  std::deque<WaitingEntry> items_;  // in sequence order
  int writing_ = 0;                  // entries being written, counted against the capacity
  uint64_t next_seq_ = 1;
};

// The server's queue in "Database/DeferredQueue/" of the server folder.
DeferredQueue& ServerDeferredQueue();

// AddDeferredEntry on a given queue: stores the entry and logs it; a refused entry is logged
// and written to the error file with "General Error". 1 when stored, 0 when refused.
int AddDeferredEntryTo(DeferredQueue& queue, const DeferredEntry& entry);
