#include "netboot/tftp_loop.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "foundation/log.h"
#include "netboot/tftp_server.h"
#include "platform/clock.h"

namespace {

constexpr uint64_t kWakeupTag = UINT64_MAX;
constexpr int kEventsPerWait = 64;
constexpr int64_t kNoDeadline = INT64_MAX;

bool Watch(int epoll_fd, int fd, uint64_t tag) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = tag;
  return ::epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

TftpLoop::TftpLoop(TftpServer& server)
    : server_(server), epoll_fd_(::epoll_create1(EPOLL_CLOEXEC)), next_deadline_(kNoDeadline) {
  Watch(epoll_fd_, wakeup_.Fd(), kWakeupTag);
}

TftpLoop::~TftpLoop() {
  Join();
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
}

bool TftpLoop::Add(TftpSlot& slot) {
  if (!Watch(epoll_fd_, slot.fd, entries_.size())) return false;
  entries_.push_back(std::make_unique<Entry>(Entry{&slot, TftpSocketIo(slot.fd), nullptr}));
  return true;
}

void TftpLoop::Start() { thread_ = std::thread([this] { Run(); }); }

void TftpLoop::Join() {
  if (thread_.joinable()) thread_.join();
}

void TftpLoop::Run() {
  epoll_event events[kEventsPerWait];
  while (!server_.Stopping()) {
    int64_t now = SteadyNowMs();
    if (now >= next_deadline_) ExpireWaits(now);
    int timeout = next_deadline_ == kNoDeadline ? -1 : static_cast<int>(std::max<int64_t>(next_deadline_ - now, 0));
    int n = ::epoll_wait(epoll_fd_, events, kEventsPerWait, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      WriteLog("Select error\n", 0);
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u64 == kWakeupTag) {
        wakeup_.Clear();
        TakeHandOvers();
      } else {
        Read(*entries_[events[i].data.u64]);
      }
    }
  }
  // A transfer told to end sends nothing more.
  for (auto& entry : entries_) {
    if (entry->transfer) entry->transfer->Stop();
    entry->transfer.reset();
    entry->slot->state.store(kSlotClosed);
  }
}

void TftpLoop::TakeHandOvers() {
  for (auto& entry : entries_) {
    if (!entry->transfer) Begin(*entry);
  }
}

void TftpLoop::Begin(Entry& entry) {
  TftpSlot& slot = *entry.slot;
  uint8_t request[kTftpMaxRequest];
  size_t length = 0;
  sockaddr_in sender{};
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.pending) return;
    slot.pending = false;
    length = slot.request_length;
    std::memcpy(request, slot.request, length);
    sender = slot.sender;
  }
  if (server_.Ready() && !server_.Stopping()) {
    entry.transfer = std::make_unique<TftpTransfer>(server_, slot, entry.io, sender);
    if (entry.transfer->Begin(request, length)) {
      next_deadline_ = std::min(next_deadline_, entry.transfer->Deadline());
      return;
    }
  }
  Ended(entry);
}

// A hand-over (pending, busy) and a slot going idle are decided under its mutex, so a slot
// never goes idle with a request handed to it.
void TftpLoop::Ended(Entry& entry) {
  entry.transfer.reset();
  TftpSlot& slot = *entry.slot;
  slot.last_activity.store(SteadyNowMs());
  bool next = false;
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    next = slot.pending;
    if (!next) slot.state.store(kSlotIdle);
  }
  if (next) Begin(entry);
}

// One datagram per readiness: the watch is level-triggered, so a second one waiting comes
// back with the next wait, and no read is spent learning that nothing more is there.
void TftpLoop::Read(Entry& entry) {
  uint8_t packet[kTftpMaxRequest];
  ssize_t n = ::recv(entry.slot->fd, packet, sizeof packet, MSG_DONTWAIT);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // Late datagrams of a finished transfer (the last ACK sent twice): never a new transfer.
  if (!entry.transfer) return;
  bool waiting = n >= 0 ? entry.transfer->OnDatagram(packet, static_cast<size_t>(n)) : entry.transfer->OnError(errno);
  if (!waiting) Ended(entry);
}

// Deadlines only move later, so the earliest one found here is a safe time for the next look.
void TftpLoop::ExpireWaits(int64_t now) {
  next_deadline_ = kNoDeadline;
  for (auto& entry : entries_) {
    if (!entry->transfer) continue;
    if (entry->transfer->Deadline() <= now && !entry->transfer->OnTimeout()) {
      Ended(*entry);
      continue;
    }
    next_deadline_ = std::min(next_deadline_, entry->transfer->Deadline());
  }
}
