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
  // `fd`: the slot's UDP socket, not owned.
  explicit TftpSocketIo(int fd) : fd_(fd) {}

  bool Connect(const sockaddr_in& client) override;
  void Disconnect() override;
  bool Send(const uint8_t* bytes, size_t size) override;
  bool SendData(const TftpDataPacket* packets, size_t count) override;

 private:
  size_t SegmentRun(const TftpDataPacket* packets, size_t count) const;
  int SendSegmented(size_t from, size_t run, size_t segment);

  int fd_;
  bool segmented_ = true;  // until the path refuses UDP segmentation
  std::vector<iovec> iov_;
  std::vector<mmsghdr> messages_;
};
