/*
 * Receives the clients' UDP announcements and writes them to the log. Listen binds one socket to
 * every local address on the hosts' broadcast port with IP_PKTINFO set, so each datagram arrives
 * with the local address and adapter index that received it. ForAServer keeps only datagrams meant
 * for a configured DHCP server, and AnnouncementLogText turns their bytes into a log line. Listen
 * polls with a short timeout so it sees the stop flag between datagrams, and BroadcastListener
 * runs it on one function-static WorkerThread.
 */
#include "monitor/broadcast_listener.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "netboot/dhcp_server.h"

namespace {

// At most this many bytes of a datagram are read into the buffer.
constexpr size_t kAnnouncementCapacity = 127;
// Shutdown gives every service only a moment: the stop flag is seen within this time.
constexpr int kStopPollMs = 10;

// Owns one datagram socket descriptor and closes it on destruction; copying is deleted so only one
// object closes it. fd_ is negative when socket() failed, which Bind checks before anything else.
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
  // IP_PKTINFO is what makes recvmsg deliver the in_pktinfo that ForAServer matches on; any failed
  // option returns false before binding.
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
  // When the index has no name the adapter text stays empty, and only the address test below can
  // match.
  const std::string adapter = if_indextoname(static_cast<unsigned>(info.ipi_ifindex), name) ? name : "";
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpServer& server = GetDhcpServer(i);
    if (server.Config().address == local || (!adapter.empty() && server.InterfaceName() == adapter)) return true;
  }
  return false;
}

void Listen(const std::atomic<bool>& stop) {
  if (DhcpServerCount() == 0) WriteLogF(0, "\n\nListenForBroadcastAnnouncement on %s\n", "0.0.0.0");
  for (int i = 0; i < DhcpServerCount(); ++i) {
    WriteLogF(0, "\n\nListenForBroadcastAnnouncement on %s\n", GetDhcpServer(i).Config().address.c_str());
  }
  Socket socket;
  if (!Bind(socket, GetHosts().broadcast_port)) {
    WriteLog("Can't bind socket\n", 0);
    return;
  }
  while (!stop.load()) {
    pollfd p{socket.fd(), POLLIN, 0};
    // A timeout or a poll error loops back to the stop test.
    if (::poll(&p, 1, kStopPollMs) <= 0) continue;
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
    // Zeroed so a datagram without the control message is matched with a zero address and index.
    in_pktinfo info{};
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      // When several control messages carry IP_PKTINFO, the last one wins.
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) std::memcpy(&info, CMSG_DATA(c), sizeof info);
    }
    if (ForAServer(info)) WriteLog(AnnouncementLogText(bytes, static_cast<size_t>(got)), 0);
  }
}

}  // namespace

std::string AnnouncementLogText(const char* bytes, size_t size) {
  std::string text(bytes, std::min(size, kAnnouncementCapacity));
  // Cuts at the first NUL, so AB\0C with size 4 becomes AB; bytes of 0x80 and above are kept as
  // they are.
  text.resize(std::strlen(text.c_str()));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
  }
  return text + "\n";
}

Service& BroadcastListener() {
  static WorkerThread thread(Listen);
  return thread;
}
