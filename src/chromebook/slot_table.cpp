/*
 * Implements the slot table's locked access, its address-or-serial lookup, its free-slot search
 * and the millisecond tick.
 */
#include <chrono>

#include "chromebook/slot.h"
#include "foundation/log.h"

void SlotTable::With(const std::function<void(std::array<Slot, kSlotCount>&)>& fn) {
  // After 50 s without the lock, fn still runs on the slots unlocked, and unlock is then skipped
  // so a mutex not held is never released.
  bool locked = mutex_.try_lock_for(std::chrono::seconds(50));
  if (!locked) WriteLog("Chromebook slot table: lock not free after 50 s, going on\n", 1);
  fn(slots_);
  if (locked) mutex_.unlock();
}

int SlotTable::Lookup(const std::array<Slot, kSlotCount>& slots, const std::string& text) {
  // Without this check, an empty text would match the empty address or serial of an idle slot.
  if (text.empty()) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    if (slots[i].client_address == text || slots[i].record.serial_number == text) return i;
  }
  return -1;
}

int SlotTable::FreeSlot(const std::array<Slot, kSlotCount>& slots) {
  for (int i = 0; i < kSlotCount; ++i) {
    if (slots[i].in_use == 0) return i;
  }
  return -1;
}

int64_t ChromebookTick() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
