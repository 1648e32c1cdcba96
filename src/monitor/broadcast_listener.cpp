#include "monitor/broadcast_listener.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "netboot/dhcp_server.h"

namespace {

constexpr size_t kAnnouncementCapacity = 127;

class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool Bind(const Socket& s, uint16_t port) {
  const int on = 1;
  if (s.fd() < 0 || setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      setsockopt(s.fd(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) {
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  return ::bind(s.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// The DHCP server a datagram belongs to: the one whose address received it, or whose
// adapter it came in on. With no server configured, the machine itself listens.
bool ForAServer(const in_pktinfo& info) {
  if (DhcpServerCount() == 0) return true;
  char name[IF_NAMESIZE] = {};
  const std::string local = Ipv4Text(info.ipi_spec_dst.s_addr);
  const std::string adapter = if_indextoname(static_cast<unsigned>(info.ipi_ifindex), name) ? name : "";
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpServer& server = GetDhcpServer(i);
    if (server.Config().address == local || (!adapter.empty() && server.InterfaceName() == adapter)) return true;
  }
  return false;
}

// Waits for a datagram or the stop signal on `wake`; false once stopping.
bool WaitForDatagram(int socket, int wake, const std::atomic<bool>& stop) {
  while (!stop.load()) {
    pollfd p[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) return false;
    if (p[0].revents != 0) return true;
  }
  return false;
}

void Listen(const std::atomic<bool>& stop, int wake) {
  if (DhcpServerCount() == 0) WriteLogF(0, "\n\nListenForBroadcastAnnouncement on %s\n", "0.0.0.0");
  for (int i = 0; i < DhcpServerCount(); ++i) {
    WriteLogF(0, "\n\nListenForBroadcastAnnouncement on %s\n", GetDhcpServer(i).Config().address.c_str());
  }
  Socket socket;
  if (!Bind(socket, GetHosts().broadcast_port)) {
    WriteLog("Can't bind socket\n", 0);
    return;
  }
  while (WaitForDatagram(socket.fd(), wake, stop)) {
    char bytes[kAnnouncementCapacity + 1];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    iovec io{bytes, kAnnouncementCapacity};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(socket.fd(), &message, 0);
    if (got < 0) break;
    in_pktinfo info{};
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) std::memcpy(&info, CMSG_DATA(c), sizeof info);
    }
    if (ForAServer(info)) WriteLog(AnnouncementLogText(bytes, static_cast<size_t>(got)), 0);
  }
}

}  // namespace

std::string AnnouncementLogText(const char* bytes, size_t size) {
  std::string text(bytes, std::min(size, kAnnouncementCapacity));
  text.resize(std::strlen(text.c_str()));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
  }
  return text + "\n";
}

namespace {

// The listener's thread, woken at once by an event when it is asked to stop.
class Listener : public Service {
 public:
  Listener() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), thread_([this](const std::atomic<bool>& stop) {
    Listen(stop, wake_);
  }) {}
  bool Start() override {
    uint64_t pending = 0;
    while (::read(wake_, &pending, sizeof pending) > 0) {
    }
    return thread_.Start();
  }
  void RequestStop() override {
    thread_.RequestStop();
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
  }
  bool Join(std::chrono::milliseconds timeout) override { return thread_.Join(timeout); }

 private:
  int wake_;  // kept open for the process: the thread may still poll it after a timed-out Join
  WorkerThread thread_;
};

}  // namespace

Service& BroadcastListener() {
  static Listener listener;
  return listener;
}
