// One thread serving the transfers of a share of a TftpServer's slots: it waits in epoll for
// their clients' datagrams, for hand-overs and for the stop, and ends the acknowledgement
// waits that ran out. A thread per core instead of per slot: an acknowledgement that arrives
// while the thread is busy costs no wake-up.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "netboot/tftp_slot.h"
#include "netboot/tftp_socket_io.h"
#include "netboot/tftp_transfer.h"
#include "netboot/tftp_wakeup.h"

class TftpServer;

class TftpLoop {
 public:
  // `server` outlives the loop.
  explicit TftpLoop(TftpServer& server);
  ~TftpLoop();
  TftpLoop(const TftpLoop&) = delete;
  TftpLoop& operator=(const TftpLoop&) = delete;

  // Adds an open slot (before Start); the slot outlives the loop's thread. False when the
  // slot's socket cannot be watched.
  bool Add(TftpSlot& slot);
  void Start();
  // Has the thread look at its slots' hand-overs and at the server's stop flag.
  void Wake() { wakeup_.Raise(); }
  // Waits for the thread, which ends once the server stops; every slot is closed then.
  void Join();

 private:
  struct Entry {
    TftpSlot* slot;
    TftpSocketIo io;
    std::unique_ptr<TftpTransfer> transfer;
  };

  void Run();
  void TakeHandOvers();
  void Begin(Entry& entry);
  void Read(Entry& entry);
  void ExpireWaits(int64_t now);
  void Ended(Entry& entry);

  TftpServer& server_;
  TftpWakeup wakeup_;
  int epoll_fd_;
  std::vector<std::unique_ptr<Entry>> entries_;
  int64_t next_deadline_;  // no later than the earliest acknowledgement wait to end
  std::thread thread_;
};
