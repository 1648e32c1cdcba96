// A transfer slot: its socket and what it knows of its client. Shared by the dispatcher,
// which hands requests over, and the TftpLoop thread that serves the slot's transfers.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "netboot/tftp_packet.h"
#include "netboot/tftp_path.h"

// How long a transfer waits for an acknowledgement.
constexpr int kTftpAckWaitMs = 1000;

enum TftpSlotState { kSlotClosed = -1, kSlotIdle = 0, kSlotReserved = 1, kSlotBusy = 2 };

struct TftpSlot {
  int index = 0;
  int fd = -1;
  uint16_t port = 0;
  std::atomic<int> state{kSlotClosed};
  std::atomic<uint32_t> client_ip{0};   // network order; cleared when the client's WinPE is sent
  std::atomic<int64_t> last_activity{0};  // steady ms; 0 never used

  // Guarded by `mutex`: the handed-over request and what the slot knows of its client's boot.
  // A hand-over (pending set, state to busy) and the slot going idle also happen under it.
  std::mutex mutex;
  bool pending = false;
  uint8_t request[kTftpMaxRequest] = {};
  size_t request_length = 0;
  sockaddr_in sender{};
  TftpLoader loader;
  int64_t start_time = 0;  // date clock, when the loader was asked for
  int resent = 0;          // blocks sent again during this boot
};
