// The privileged part of DHCP: sockets on port 67 (and 4011) of one bench interface.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "netboot/dhcp_packet_io.h"

namespace {

// One mebibyte of receive buffer per socket.
constexpr int kReceiveBuffer = 1 << 20;

// Owns the DHCP socket and, when it opened, the BSDP socket; closing them is the destructor's job.
// `server_` is kept in network byte order for use as the source address.
class UdpDhcpSockets : public DhcpPacketIo {
 public:
  UdpDhcpSockets(int dhcp, int bsdp, uint32_t server) : dhcp_(dhcp), bsdp_(bsdp), server_(server) {}
  // The DHCP descriptor is always valid, since OpenDhcpSockets builds this only after that socket
  // opened; the BSDP one may be -1.
  ~UdpDhcpSockets() override {
    ::close(dhcp_);
    if (bsdp_ >= 0) ::close(bsdp_);
  }

  // Returns the datagram's length, 0 on a timeout, an interrupt or nothing to read, and -1 on a
  // poll or receive error, filling `from` only when a datagram was read.
  int Receive(int timeout_ms, uint8_t* buffer, size_t capacity, DatagramSource& from) override {
    pollfd fds[2] = {{dhcp_, POLLIN, 0}, {bsdp_, POLLIN, 0}};
    // With no BSDP socket, only the first entry is polled, so the -1 descriptor is never watched.
    int n = ::poll(fds, bsdp_ >= 0 ? 2 : 1, timeout_ms);
    // An interrupted wait counts as a timeout, so the caller just loops.
    if (n < 0) return errno == EINTR ? 0 : -1;
    if (n == 0) return 0;
    // When both sockets are ready, DHCP is read first; the BSDP datagram stays queued for a later
    // call.
    int fd = (fds[0].revents & POLLIN) ? dhcp_ : bsdp_;
    // Neither socket has data to read, for example when poll reported only an error or hang-up.
    if (fd == bsdp_ && !(fds[1].revents & POLLIN)) return 0;
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    // Non-blocking so a datagram taken by another reader after poll yields EAGAIN, returned as 0,
    // instead of a hang.
    ssize_t got = ::recvfrom(fd, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &length);
    if (got < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    from.socket = fd == dhcp_ ? DhcpSocketKind::kDhcp : DhcpSocketKind::kBsdp;
    from.address = sender.sin_addr.s_addr;
    from.port = ntohs(sender.sin_port);
    return static_cast<int>(got);
  }

  // Returns 0 when sent, otherwise the errno of sendmsg.
  int Send(DhcpSocketKind socket, uint32_t address, uint16_t port, const uint8_t* bytes, size_t size,
           bool dont_route) override {
    // Asking for BSDP without a BSDP socket sends from the DHCP socket.
    int fd = socket == DhcpSocketKind::kBsdp && bsdp_ >= 0 ? bsdp_ : dhcp_;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    iovec iov{const_cast<uint8_t*>(bytes), size};
    // The source address is the server's own, whatever else the interface carries.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = &to;
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // ipi_spec_dst sets the source address of the reply; the interface index stays 0, so routing
    // picks the interface.
    info.ipi_spec_dst.s_addr = server_;
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    // MSG_NOSIGNAL keeps a failed send from raising SIGPIPE; MSG_DONTROUTE sends straight onto the
    // attached network.
    ssize_t sent = ::sendmsg(fd, &msg, MSG_NOSIGNAL | (dont_route ? MSG_DONTROUTE : 0));
    return sent < 0 ? errno : 0;
  }

  bool HasBsdp() const override { return bsdp_ >= 0; }

 private:
  int dhcp_;
  int bsdp_;
  uint32_t server_;
};

// A broadcast UDP socket tied to the interface and bound to 0.0.0.0:`port`; -1 with the
// errno in `create_error` or `bind_error`.
int OpenSocket(const std::string& interface_name, uint16_t port, int& create_error, int& bind_error) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    create_error = errno;
    return -1;
  }
  // These two options are set without checking the result; a failure shows up later as a missing
  // broadcast or source address.
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  // A bench of machines switched on together must not lose DISCOVERs while the server
  // answers one request at a time.
  int buffer = kReceiveBuffer;
  // SO_RCVBUFFORCE needs CAP_NET_ADMIN; without it, the plain request is tried instead, which the
  // kernel caps at its configured maximum.
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  }
  // An empty interface name leaves the socket on all interfaces.
  if (!interface_name.empty() &&
      ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, interface_name.c_str(),
                   static_cast<socklen_t>(interface_name.size())) != 0) {
    bind_error = errno;
    ::close(fd);
    return -1;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    bind_error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// A failed DHCP socket gives a result with no `io` and the DHCP errors set; a failed BSDP socket
// still gives `io`, with the BSDP socket at -1 and its errors recorded.
DhcpSocketsResult OpenDhcpSockets(const std::string& interface_name, uint32_t server_address, uint16_t dhcp_port,
                                  uint16_t bsdp_port) {
  DhcpSocketsResult result;
  int dhcp = OpenSocket(interface_name, dhcp_port, result.create_error, result.bind_error);
  if (dhcp < 0) return result;
  int bsdp = OpenSocket(interface_name, bsdp_port, result.bsdp_create_error, result.bsdp_bind_error);
  result.io = std::make_unique<UdpDhcpSockets>(dhcp, bsdp, server_address);
  return result;
}
