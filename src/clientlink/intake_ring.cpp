/*
 * Keeps a fixed ring of intake records behind one mutex, so sessions can share the status and
 * driver list of each received buffer. TakeIntakeRecord overwrites the next slot in turn and
 * returns a ticket made of the slot index and a rising use number. The setters and
 * ClearIntakeRecord find the record by ticket and do nothing once the slot has been taken again.
 * ClaimDriverList scans the ring by key for a device-list record and hands its list to the caller.
 * ResetIntakeRing frees the ring, and the next take allocates it again.
 */
#include "clientlink/intake_ring.h"

#include <mutex>
#include <vector>

#include "clientlink/commands.h"
#include "platform/clock.h"

namespace {

struct IntakeRecord {
  uint64_t use = 0;
  std::string key;
  int command = 0;
  int status = kIntakeInProgress;
  uint32_t received_at = 0;
  std::shared_ptr<const std::string> result;
};

std::mutex ring_mutex;
std::vector<IntakeRecord> ring;  // allocated on first use
int next_record = 0;
uint64_t uses = 0;

// Null unless the index is in range and the slot still holds this use. After 2,048 later takes the
// slot carries a larger use number, so a stale ticket misses. An emptied ring has size 0, so every
// ticket misses.
IntakeRecord* Find(const IntakeTicket& ticket) {
  if (ticket.index < 0 || ticket.index >= static_cast<int>(ring.size())) return nullptr;
  IntakeRecord& r = ring[ticket.index];
  return r.use == ticket.use ? &r : nullptr;
}

}  // namespace

IntakeTicket TakeIntakeRecord(const std::string& key, int command) {
  std::lock_guard<std::mutex> lock(ring_mutex);
  if (ring.empty()) ring.resize(kIntakeRingSize);
  // Pre-increment makes the first use 1. The use counter is never reset, so each ticket's use is
  // distinct.
  IntakeTicket ticket{next_record, ++uses};
  next_record = (next_record + 1) % kIntakeRingSize;
  IntakeRecord& r = ring[ticket.index];
  // Resetting the whole record puts status back to in-progress and drops any list the earlier use
  // still held.
  r = IntakeRecord{};
  r.use = ticket.use;
  r.key = key;
  r.command = command;
  // The millisecond clock is truncated to 32 bits, so this value wraps.
  r.received_at = static_cast<uint32_t>(SteadyNowMs());
  return ticket;
}

void SetIntakeStatus(const IntakeTicket& ticket, int status) {
  std::lock_guard<std::mutex> lock(ring_mutex);
  if (IntakeRecord* r = Find(ticket)) r->status = status;
}

void SetIntakeResult(const IntakeTicket& ticket, std::shared_ptr<const std::string> list) {
  std::lock_guard<std::mutex> lock(ring_mutex);
  if (IntakeRecord* r = Find(ticket)) {
    r->result = std::move(list);
    r->status = kIntakeReady;
  }
}

void ClearIntakeRecord(const IntakeTicket& ticket) {
  std::lock_guard<std::mutex> lock(ring_mutex);
  if (IntakeRecord* r = Find(ticket)) {
    r->key.clear();
    r->result.reset();
  }
}

DriverListClaim ClaimDriverList(const std::string& key) {
  std::lock_guard<std::mutex> lock(ring_mutex);
  DriverListClaim claim;
  // The scan runs from index 0 and returns the first match in slot order, which need not be the
  // newest record for the key.
  for (size_t i = 0; i < ring.size(); ++i) {
    IntakeRecord& r = ring[i];
    // Only device lists: an upload of another command under the same key has no list to give.
    if (r.command != HB_PARSE_SYSTEM_DEVICES || r.key.empty() || r.key != key) continue;
    claim.index = static_cast<int>(i);
    if (r.status == kIntakeNoList) {
      claim.outcome = DriverListClaim::kNoList;
      // Clearing the key makes later claims skip this record.
      r.key.clear();
    } else if (r.status == kIntakeInProgress) {
      claim.outcome = DriverListClaim::kNotReady;
    } else if (!r.result) {
      // Reached by any other status that has no stored list.
      claim.outcome = DriverListClaim::kNone;
    } else {
      claim.outcome = DriverListClaim::kReady;
      // The list moves out, so the record no longer holds it, and the cleared key stops a second
      // claim.
      claim.list = std::move(r.result);
      r.key.clear();
    }
    return claim;
  }
  return claim;
}

void ResetIntakeRing() {
  std::lock_guard<std::mutex> lock(ring_mutex);
  // Uses is not reset, so tickets issued before the reset never match records taken after it.
  ring.clear();
  next_record = 0;
}
