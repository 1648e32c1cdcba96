// The system monitor's view of the runs: a copy of the slot that holds an address.
#include "chromebook/endpoint.h"
#include "chromebook/endpoint_internal.h"
#include "foundation/chromebook_sessions.h"

namespace {

std::optional<ChromebookSession> SessionOf(const std::string& address) {
  std::optional<ChromebookSession> session;
  if (address.empty()) return session;
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    for (const Slot& slot : slots) {
      if (slot.client_address != address) continue;
      session = ChromebookSession{slot.client_address, slot.in_use != 0,   slot.record.manufacturer,
                                  slot.record.model,   slot.record.serial_number, slot.record.asset_id,
                                  slot.status,         slot.record.chassis_type};
      return;
    }
  });
  return session;
}

}  // namespace

void ProvideChromebookSessions() { GetChromebookSessionHooks().lookup = SessionOf; }
