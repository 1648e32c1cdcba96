#include "netboot/tftp_socket_io.h"

#include <netinet/udp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "netboot/tftp_slot.h"

bool TftpSocketIo::Connect(const sockaddr_in& client) {
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&client), sizeof client) != 0) return false;
  uint8_t stray[kTftpMaxRequest];
  while (::recv(fd_, stray, sizeof stray, MSG_DONTWAIT) > 0) {
  }
  return true;
}

void TftpSocketIo::Disconnect() {
  sockaddr none{};
  none.sa_family = AF_UNSPEC;
  ::connect(fd_, &none, sizeof none);
}

bool TftpSocketIo::Send(const uint8_t* bytes, size_t size) {
  return ::send(fd_, bytes, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

// How many packets from the first on go out as one segmented datagram: every one but the
// last must be a full block, and the kernel takes at most 64 segments and 64 KiB at once.
size_t TftpSocketIo::SegmentRun(const TftpDataPacket* packets, size_t count) const {
  constexpr size_t kMaxSegments = 64;
  constexpr size_t kMaxBytes = 65000;
  size_t full = packets[0].length;
  size_t limit = std::min({count, kMaxSegments, kMaxBytes / (full + 4)});
  size_t run = 0;
  while (run < limit) {
    ++run;
    if (packets[run - 1].length != full) break;
  }
  return run;
}

// Sends packets [from, from + run) as one datagram the kernel cuts into DATA packets of
// `segment` bytes: one pass through the stack for the window. 1 sent, 0 when this path
// cannot segment (packets above the MTU, no checksum offload), -1 on a send error.
int TftpSocketIo::SendSegmented(size_t from, size_t run, size_t segment) {
  auto size = static_cast<uint16_t>(segment);
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof size)] = {};
  msghdr message{};
  message.msg_iov = &iov_[from * 2];
  message.msg_iovlen = run * 2;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* option = CMSG_FIRSTHDR(&message);
  option->cmsg_level = SOL_UDP;
  option->cmsg_type = UDP_SEGMENT;
  option->cmsg_len = CMSG_LEN(sizeof size);
  std::memcpy(CMSG_DATA(option), &size, sizeof size);
  for (;;) {
    if (::sendmsg(fd_, &message, MSG_NOSIGNAL) >= 0) return 1;
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EIO || errno == EMSGSIZE || errno == ENOPROTOOPT || errno == EOPNOTSUPP) return 0;
    return -1;
  }
}

bool TftpSocketIo::SendData(const TftpDataPacket* packets, size_t count) {
  iov_.resize(std::max(iov_.size(), count * 2));
  messages_.resize(std::max(messages_.size(), count));
  for (size_t i = 0; i < count; ++i) {
    iov_[i * 2] = {const_cast<uint8_t*>(packets[i].header), 4};
    iov_[i * 2 + 1] = {const_cast<uint8_t*>(packets[i].payload), packets[i].length};
    messages_[i] = {};
    messages_[i].msg_hdr.msg_iov = &iov_[i * 2];
    messages_[i].msg_hdr.msg_iovlen = 2;
  }
  size_t sent = 0;
  bool ok = true;
  while (sent < count) {
    size_t run = segmented_ ? SegmentRun(packets + sent, count - sent) : 0;
    if (run >= 2) {
      int done = SendSegmented(sent, run, packets[sent].length + 4);
      if (done > 0) {
        sent += run;
        continue;
      }
      if (done < 0) {
        ok = false;
        break;
      }
      segmented_ = false;
    }
    // One packet (window 1, the last of a window) goes without sendmmsg's batch overhead.
    int n = count - sent == 1 ? (::sendmsg(fd_, &messages_[sent].msg_hdr, MSG_NOSIGNAL) >= 0 ? 1 : -1)
                              : ::sendmmsg(fd_, &messages_[sent], static_cast<unsigned>(count - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    sent += static_cast<size_t>(n);
  }
  return ok;
}
