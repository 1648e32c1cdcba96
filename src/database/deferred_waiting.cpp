/*
 * Keeps the deferred queue's waiting entries in memory in sequence order, each mirrored by one
 * file in a DeferredStore. Each method past the constructor takes the one mutex; whichever of Add,
 * Next or Waiting runs first loads the files left by the last run. Add reserves a sequence number
 * and a place under the lock, writes the file outside it, then inserts the entry. Next offers the
 * oldest workable entry, and the processor ends it with Finish or keeps it with Hold. writing_
 * counts files still being written, so capacity checks and counts include them.
 */
#include "database/deferred_waiting.h"

#include <algorithm>

#include "foundation/log.h"
#include "platform/clock.h"

DeferredQueue::DeferredQueue(std::string folder, int capacity) : store_(std::move(folder)), capacity_(capacity) {}

// The stored entries are taken up once, by whoever comes first: producer or processor. The
// open happens under the lock only before anyone can be working on an entry.
void DeferredQueue::OpenLocked() {
  // Set before the attempt, so a failed open is logged once and is not tried again on later calls.
  if (opened_) return;
  opened_ = true;
  std::vector<StoredEntry> stored;
  if (!store_.Open(stored, next_seq_)) {
    WriteLog("Deferred queue: its folder could not be made\n", 1);
    return;
  }
  // Entries from disk come back unheld (-1), with their file's time as stored_at.
  for (StoredEntry& s : stored) items_.push_back({s.seq, std::move(s.entry), -1, s.stored_at});
  if (!stored.empty()) WriteLogF(1, "Deferred queue: %zu entries taken up from the last run\n", stored.size());
}

bool DeferredQueue::Add(const DeferredEntry& entry, int& position, int& waiting) {
  uint64_t seq = 0;
  // Stamped with the sequence number, so that the entry first in the list is the oldest.
  std::time_t stored_at = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    OpenLocked();
    // Files still being written count too, so producers racing past this check cannot overshoot:
    // with capacity 4096, 4095 waiting and one writing, the next Add is refused.
    if (static_cast<int>(items_.size()) + writing_ >= capacity_) return false;
    seq = next_seq_++;
    stored_at = DateNow();
    ++writing_;
  }
  // The write runs outside the lock, so a slow disk holds up neither Next nor other producers.
  bool stored = store_.Write(seq, entry);
  std::lock_guard<std::mutex> lock(mutex_);
  --writing_;
  // A failed write leaves its reserved sequence number unused; later numbers simply skip it.
  if (!stored) return false;
  // A later number may finish writing first, so the entry goes in by its number. Entry 7 written
  // after entry 8 lands before 8, keeping the deque in sequence order.
  auto at = std::upper_bound(items_.begin(), items_.end(), seq,
                             [](uint64_t s, const WaitingEntry& item) { return s < item.seq; });
  items_.insert(at, {seq, entry, -1, stored_at});
  // The ring position comes from the number, not from the place in the list: seq 4097 gives 4097 %
  // 4096 = 1.
  position = static_cast<int>(seq % kDeferredCapacity);
  waiting = static_cast<int>(items_.size()) + writing_;
  return true;
}

std::optional<TakenEntry> DeferredQueue::Next(int64_t now_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenLocked();
  // Once a held DB_OEMFILE entry is not yet due, the DB_OEMFILE entries behind it are skipped and
  // other kinds still go. With [buffer held until 500, buffer, execute] at now 400, the execute
  // entry is returned.
  bool buffers_wait = false;
  for (const WaitingEntry& item : items_) {
    bool buffer = item.entry.kind == kDeferredDbOemFile;
    if (buffer && item.held_until_ms >= 0) {
      if (item.held_until_ms > now_ms) {
        buffers_wait = true;
        continue;
      }
    } else if (buffer && buffers_wait) {
      continue;
    }
    // A held entry that is reached here is due, and goes out with held set.
    return TakenEntry{item.seq, static_cast<int>(item.seq % kDeferredCapacity), item.held_until_ms >= 0, item.entry};
  }
  return std::nullopt;
}

void DeferredQueue::Finish(uint64_t seq) {
  // The file goes first, outside the lock. The entry is dropped from memory whether or not the
  // removal worked.
  if (!store_.Remove(seq)) WriteLogF(1, "Deferred queue: the file of entry %llu could not be removed\n",
                                     static_cast<unsigned long long>(seq));
  std::lock_guard<std::mutex> lock(mutex_);
  auto at = std::find_if(items_.begin(), items_.end(), [seq](const WaitingEntry& item) { return item.seq == seq; });
  // A number that is not waiting changes nothing.
  if (at != items_.end()) items_.erase(at);
}

// Does not open the queue; an unknown number is ignored.
void DeferredQueue::Hold(uint64_t seq, int64_t until_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (WaitingEntry& item : items_) {
    if (item.seq == seq) item.held_until_ms = until_ms;
  }
}

int DeferredQueue::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenLocked();
  return static_cast<int>(items_.size()) + writing_;
}

DeferredQueueLevel DeferredQueue::Level(std::time_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  DeferredQueueLevel level;
  level.length = static_cast<int>(items_.size()) + writing_;
  // The front entry is the oldest because the list is in sequence order. The clamp keeps the age
  // at 0 when stored_at is later than `now`.
  if (!items_.empty()) level.oldest_age_seconds = std::max<int64_t>(0, now - items_.front().stored_at);
  return level;
}

DeferredQueue& ServerDeferredQueue() {
  // Built once, on the first call, with the default capacity of 4096.
  static DeferredQueue* queue = new DeferredQueue("Database/DeferredQueue");  // outlives a late processor
  return *queue;
}
