/*
 * Rewrites a server's reservations only when its pool's lease generation has moved past the one
 * last saved; one mutex covers every server's bookkeeping.
 */
#include "netboot/reservation_saves.h"

#include <array>
#include <cstdint>
#include <mutex>

#include "netboot/boot_config.h"
#include "netboot/dhcp_server.h"
#include "platform/clock.h"

namespace {

constexpr int64_t kSaveDebounceMs = 2000;

std::mutex save_mutex;
// The lease generation last written and when, per server.
std::array<uint64_t, kMaxDhcpServers> saved_generation{};
std::array<int64_t, kMaxDhcpServers> saved_at{};

}  // namespace

void SaveChangedReservations(int index, bool force) {
  if (index < 0 || index >= kMaxDhcpServers) return;
  std::lock_guard<std::mutex> lock(save_mutex);
  const uint64_t generation = GetDhcpServer(index).Pool().LeaseGeneration();
  const int64_t now = SteadyNowMs();
  const size_t i = static_cast<size_t>(index);
  // This is checked before the debounce, so a forced call with no lease change writes nothing.
  if (generation == saved_generation[i]) return;
  if (!force && now - saved_at[i] < kSaveDebounceMs) return;
  // On failure nothing is recorded, so the next call tries again.
  if (SaveServerReservations(index)) {
    saved_generation[i] = generation;
    saved_at[i] = now;
  }
}
