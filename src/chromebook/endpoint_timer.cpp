// The slot timer's pass: the slot rules under the table's lock, then the panel's texts and
// the end-of-run launches with the lock let go.
#include "chromebook/endpoint.h"
#include "chromebook/endpoint_internal.h"
#include "chromebook/endpoint_slots.h"
#include "foundation/chromebook_sessions.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"

void RunSlotTimerPass(const std::string& server_ip) {
  const bool manual_tests = GetServerSettings().chromebook.test_component != 0;
  TimerPassResult pass;
  std::vector<std::string> list;
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
    pass = SlotTimerPass(slots);
    list = BuildSlotList(slots, manual_tests);
  });
  SetChromebookStatus(
      FormatText("Chromebook Server Status : Running on %s (%d/%d max)", server_ip.c_str(), pass.active, kSlotCount));
  SetChromebookSlotList(std::move(list));
  NotifyChromebookSessionsChanged();
  for (int index : pass.finished) LaunchEndOfRun(index);
}
