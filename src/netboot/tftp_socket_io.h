// The real socket of a transfer slot: connected to the client for a transfer, DATA windows
// sent as one segmented datagram (UDP GSO) where the path allows it, else with sendmmsg.
#pragma once

#include <cstdint>
#include <vector>

#include <sys/socket.h>
#include <sys/uio.h>

#include "netboot/tftp_transfer_io.h"

class TftpSocketIo : public TftpTransferIo {
 public:
  // `fd`: the slot's UDP socket, whose receive time-out is the acknowledgement wait.
  // `wake_fd`: the slot's eventfd, written when the transfer must end. Neither is owned.
  TftpSocketIo(int fd, int wake_fd) : fd_(fd), wake_fd_(wake_fd) {}

  bool Connect(const sockaddr_in& client) override;
  void Disconnect() override;
  bool Send(const uint8_t* bytes, size_t size) override;
  bool SendData(const TftpDataPacket* packets, size_t count) override;
  TftpReceived Receive(uint8_t* buffer, size_t capacity) override;

 private:
  size_t SegmentRun(const TftpDataPacket* packets, size_t count) const;
  int SendSegmented(size_t from, size_t run, size_t segment);

  int fd_;
  int wake_fd_;
  bool segmented_ = true;  // until the path refuses UDP segmentation
  int64_t sent_at_ = 0;    // steady ms of the last send, where the acknowledgement wait starts
  bool waited_ = false;    // a receive since the last send already used the blocking read
  std::vector<iovec> iov_;
  std::vector<mmsghdr> messages_;
};
