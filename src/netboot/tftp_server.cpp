#include "netboot/tftp_server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

#include "foundation/log.h"
#include "netboot/net_text.h"
#include "netboot/tftp_cache.h"
#include "netboot/tftp_loop.h"
#include "netboot/tftp_slot.h"
#include "netboot/tftp_wakeup.h"
#include "platform/clock.h"

namespace {

// A slot used by one client goes to another only after this long without activity.
constexpr int64_t kSlotQuietMs = 15000;

std::string Peer(const sockaddr_in& a) {
  return FormatText("%s:%d", Ipv4Text(a.sin_addr.s_addr).c_str(), ntohs(a.sin_port));
}

// Binds a UDP socket to address:port; -1 when no socket could be made, -2 when the bind
// failed. Port 0 takes a free port, found first and then bound by number: a port the kernel
// picks at bind time is given up again when the socket disconnects, as a slot does after
// every transfer.
int BindUdp(const std::string& address, uint16_t port, uint16_t* bound) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) return -2;
  socklen_t len = sizeof where;
  if (port == 0) {
    int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return -1;
    bool found = ::bind(probe, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
                 ::getsockname(probe, reinterpret_cast<sockaddr*>(&where), &len) == 0;
    ::close(probe);
    if (!found) return -2;
  } else {
    where.sin_port = htons(port);
  }
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
    ::close(fd);
    return -2;
  }
  *bound = ntohs(where.sin_port);
  return fd;
}

}  // namespace

TftpServer::TftpServer(TftpSettings settings, TftpProgress progress)
    : settings_(std::move(settings)), progress_(std::move(progress)) {}

TftpServer::~TftpServer() {
  RequestStop();
  // The slots and their threads go together: nothing is freed while a transfer runs.
  while (!Join(std::chrono::seconds(1))) {
  }
}

std::string TftpServer::Status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

void TftpServer::SetStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = text;
}

TftpSettings TftpServer::Snapshot() const {
  TftpSettings now = settings_;
  if (now.live) now.live(now);
  return now;
}

void TftpServer::Report(uint32_t client_ip, const std::string& status) const {
  if (progress_) progress_(client_ip, status);
}

uint16_t TftpServer::SlotPort(int n) const {
  return n >= 0 && n < static_cast<int>(slots_.size()) ? slots_[n]->port : 0;
}

int TftpServer::Busy() const {
  int busy = 0;
  for (const auto& slot : slots_) busy += slot->state.load() == kSlotBusy;
  return busy;
}

bool TftpServer::Start() {
  if (dispatcher_.joinable()) return false;
  stopping_.store(false);
  main_fd_ = BindUdp(settings_.address, settings_.port, &port_);
  if (main_fd_ == -1) {
    SetStatus("TFTP Socket Creation problem.");
    WriteLogF(0, "Failed to Create main TFTP Socket for %s\nExiting!\n\n", settings_.address.c_str());
    return false;
  }
  if (main_fd_ < 0) {
    main_fd_ = -1;
    SetStatus("TFTP Socket Bind error (port 69 in use?)");
    WriteLogF(0, "%s Port %i bind failed!\nExiting!\n\n", settings_.address.c_str(), settings_.port);
    return false;
  }
  wakeup_ = std::make_unique<TftpWakeup>();
  TftpEnsureCache(settings_.root, Snapshot().images);

  for (int n = 0; n < settings_.slot_count; ++n) {
    auto slot = std::make_unique<TftpSlot>();
    slot->index = n;
    uint16_t want = settings_.slot_base_port == 0 ? 0 : static_cast<uint16_t>(settings_.slot_base_port + n);
    slot->fd = BindUdp(settings_.address, want, &slot->port);
    if (slot->fd == -1) {
      WriteLogF(0, "Failed to Create Socket for %s, thread #%d\n", settings_.address.c_str(), n);
    } else if (slot->fd < 0) {
      slot->fd = -1;
      WriteLogF(0, "%s Port %i bind failed\n", settings_.address.c_str(), want);
    }
    slots_.push_back(std::move(slot));
  }
  // A loop per core: more threads than cores only add switches between them. At least two,
  // so that a transfer held up in its progress report or a slow read never stops them all.
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  auto loop_count = static_cast<size_t>(std::max(1, std::min(std::max(2, cores), settings_.slot_count)));
  for (size_t n = 0; n < loop_count; ++n) loops_.push_back(std::make_unique<TftpLoop>(*this));
  for (auto& slot : slots_) {
    if (slot->fd >= 0 && loops_[slot->index % loop_count]->Add(*slot)) slot->state.store(kSlotIdle);
  }
  for (auto& loop : loops_) loop->Start();
  ready_.store(1);
  SetStatus("TFTP Ready on port 69");
  std::promise<void> done;
  finished_ = done.get_future();
  dispatcher_ = std::thread([this, done = std::move(done)]() mutable {
    Dispatch();
    done.set_value();
  });
  return true;
}

void TftpServer::RequestStop() {
  if (stopping_.exchange(true)) return;
  for (auto& loop : loops_) loop->Wake();
  if (wakeup_) wakeup_->Raise();
}

bool TftpServer::Join(std::chrono::milliseconds timeout) {
  if (!dispatcher_.joinable()) return true;
  // The dispatcher ends after every loop thread, which ends at its next wait unless it is
  // held elsewhere (a progress report, a slow disk).
  if (finished_.wait_for(timeout) != std::future_status::ready) return false;
  dispatcher_.join();
  loops_.clear();
  int open = 0;
  for (auto& slot : slots_) {
    if (slot->state.load() != kSlotClosed) ++open;
    if (slot->fd >= 0) ::close(slot->fd);
  }
  slots_.clear();
  wakeup_.reset();
  SetStatus(open == 0 ? "TFTP not running" : FormatText("TFTP %d threads still running?", open));
  return true;
}

void TftpServer::Dispatch() {
  uint8_t packet[kTftpMaxRequest];
  while (!stopping_.load()) {
    pollfd fds[2] = {{main_fd_, POLLIN, 0}, {wakeup_->Fd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) wakeup_->Clear();
    if (!(fds[0].revents & POLLIN)) continue;
    int level = Snapshot().log_level;
    if (level >= 1) WriteLog("-- FTP request AVAILABLE\n", 0);
    sockaddr_in sender{};
    socklen_t sender_len = sizeof sender;
    ssize_t n = ::recvfrom(main_fd_, packet, sizeof packet, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender),
                           &sender_len);
    int err = n < 0 ? errno : 0;
    if (n < 0) {
      if (err != EAGAIN && err != EINTR && level >= 1) WriteLogF(0, "-- FTP request failed, error %d\n", err);
      continue;
    }
    if (level >= 1) {
      uint16_t op = n >= 2 ? packet[1] : 0;
      std::string what;
      if (op == kTftpRrq) {
        TftpRequest r = TftpParseRequest(packet, static_cast<size_t>(n));
        size_t cut = r.file.rfind('/');
        what = cut == std::string::npos ? "Read Request" : "Read " + r.file.substr(cut + 1);
      } else if (op == kTftpAck) {
        what = FormatText("Ack Blk %d", n >= 4 ? packet[2] << 8 | packet[3] : 0);
      } else if (op == kTftpError) {
        what = "Error";
      } else {
        what = FormatText("Unknown %d", op);
      }
      WriteLogF(0, "-- FTP request RECIEVED (%d - %s) for client %s   err %d\n", op, what.c_str(), Peer(sender).c_str(),
                err);
    }
    HandRequest(packet, static_cast<size_t>(n), sender, level);
  }
  ready_.store(-1);
  ::close(main_fd_);
  main_fd_ = -1;
  WriteLogF(0, "Closing TFTP %s:%d\n", settings_.address.c_str(), port_);
  for (auto& loop : loops_) loop->Join();
  for (auto& slot : slots_) {
    WriteLogF(0, slot->state.load() == kSlotClosed ? "Closed  TFTP %s:%d\n" : "OPEN??  TFTP %s:%d\n",
              settings_.address.c_str(), slot->port);
  }
}

TftpSlot* TftpServer::ChooseSlot(const sockaddr_in& sender, int level) {
  uint32_t ip = sender.sin_addr.s_addr;
  TftpSlot* known = nullptr;  // a slot of this client's boot, to take its loader from
  for (auto& slot : slots_) {
    if (slot->client_ip.load() != ip || slot->state.load() == kSlotClosed) continue;
    int idle = kSlotIdle;
    if (slot->state.compare_exchange_strong(idle, kSlotReserved)) {
      if (level >= 2) WriteLogF(0, "-- Reusing TFTP port %d for client %s\n", slot->port, Peer(sender).c_str());
      return slot.get();
    }
    if (known == nullptr || slot->last_activity.load() > known->last_activity.load()) known = slot.get();
  }
  int64_t now = SteadyNowMs();
  bool all_busy = true;
  for (auto& slot : slots_) {
    int state = slot->state.load();
    if (state != kSlotBusy && state != kSlotReserved) all_busy = false;
    if (state != kSlotIdle) continue;
    int64_t last = slot->last_activity.load();
    if (last != 0 && now - last <= kSlotQuietMs) continue;
    int idle = kSlotIdle;
    if (!slot->state.compare_exchange_strong(idle, kSlotReserved)) continue;
    if (level >= 2) WriteLogF(0, "-- New port %d for client %s\n", slot->port, Peer(sender).c_str());
    std::lock_guard<std::mutex> lock(slot->mutex);
    slot->loader = TftpLoader{};
    slot->start_time = 0;
    slot->resent = 0;
    if (known != nullptr) {
      std::lock_guard<std::mutex> from(known->mutex);
      slot->loader = known->loader;
      slot->start_time = known->start_time;
    }
    return slot.get();
  }
  if (all_busy) {
    WriteLogF(0, "-- All TFTP Sockets in use!  Try again later.\n-- Client %s denied TFTP download\n\n",
              Peer(sender).c_str());
  } else {
    WriteLogF(0, "-- All TFTP addresses are in use!  Try again later.\n-- Client %s denied TFTP download\n\n",
              Peer(sender).c_str());
  }
  return nullptr;
}

// A client that asks again while its first answer is on the way (slow, or lost) gets a
// transfer of its own for each request, as RFC 1350 has it: the client keeps the transfer ID
// it heard first and refuses the others, which then end. The running transfer is never
// touched and the dispatcher never waits for one.
void TftpServer::HandRequest(const uint8_t* data, size_t length, const sockaddr_in& sender, int level) {
  TftpSlot* slot = ChooseSlot(sender, level);
  if (slot == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(slot->mutex);
    std::memcpy(slot->request, data, length);
    slot->request_length = length;
    slot->sender = sender;
    slot->pending = true;
    slot->client_ip.store(sender.sin_addr.s_addr);
    slot->state.store(kSlotBusy);
  }
  loops_[static_cast<size_t>(slot->index) % loops_.size()]->Wake();
  if (level >= 1) WriteLogF(0, "-- FTP request COMPLETE (%d)\n", slot->port);
}
