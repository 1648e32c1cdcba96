// One read-only TFTP server on one address: the dispatcher on port 69 and its transfer slots,
// each with its own UDP socket (42000 + n), served by a TftpLoop thread per core. Idle, every
// thread sleeps in poll() or epoll.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netboot/tftp_path.h"
#include "platform/service.h"

struct TftpSettings {
  std::string address = "0.0.0.0";  // the DHCP server's address
  uint16_t port = 69;                // 0: any free port (tests)
  uint16_t slot_base_port = 42000;   // slot n listens on base + n; 0: any free port (tests)
  int slot_count = 100;
  std::string root = ".";            // the server folder, holding the "TFTP" tree
  TftpImages images;
  int window_setting = 0;            // "Windowsize"
  int jumbo = 0;                     // "Jumbo"
  int log_level = 0;                 // TFTP_LogLevel
  // Applied to a copy of these settings whenever a request arrives, so that the operator's
  // changes to window, jumbo, images and log level reach the next request. May be empty.
  std::function<void(TftpSettings&)> live;
};

// Status text of a client's row (`AddIPEntry`): `client_ip` in network byte order.
using TftpProgress = std::function<void(uint32_t client_ip, const std::string& status)>;

struct TftpSlot;
class TftpLoop;
class TftpWakeup;

class TftpServer : public Service {
 public:
  TftpServer(TftpSettings settings, TftpProgress progress);
  ~TftpServer() override;

  // Binds port 69 and the slot sockets, builds the boot-file cache once per process and starts
  // the dispatcher and loop threads. False (with Status() saying why) when port 69 fails.
  bool Start() override;
  // Ends running transfers at their next wait and wakes every thread; returns at once.
  void RequestStop() override;
  // Waits at most `timeout` for every thread to end; false when one still runs (Join may be
  // called again). The destructor waits as long as it takes.
  bool Join(std::chrono::milliseconds timeout) override;

  // "TFTP Ready on port 69", an error text, or "TFTP not running".
  std::string Status() const;
  bool Ready() const { return ready_.load() == 1; }
  uint16_t Port() const { return port_; }
  uint16_t SlotPort(int n) const;
  // Transfers running now.
  int Busy() const;

  // The settings as they stand now (the live changes applied).
  TftpSettings Snapshot() const;
  void Report(uint32_t client_ip, const std::string& status) const;
  bool Stopping() const { return stopping_.load(); }

 private:
  void Dispatch();
  void HandRequest(const uint8_t* data, size_t length, const struct sockaddr_in& sender, int level);
  TftpSlot* ChooseSlot(const struct sockaddr_in& sender, int level);
  void SetStatus(const std::string& text);

  TftpSettings settings_;
  TftpProgress progress_;
  mutable std::mutex mutex_;  // status text
  std::string status_ = "TFTP not running";
  std::atomic<int> ready_{0};
  std::atomic<bool> stopping_{false};
  int main_fd_ = -1;
  std::unique_ptr<TftpWakeup> wakeup_;
  uint16_t port_ = 0;
  std::vector<std::unique_ptr<TftpSlot>> slots_;
  std::vector<std::unique_ptr<TftpLoop>> loops_;  // slot n is served by loop n % count
  std::thread dispatcher_;
  std::future<void> finished_;  // ready once the dispatcher and every loop thread ended
};
