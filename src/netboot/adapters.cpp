/*
 * Lists this machine's non-loopback interfaces through getifaddrs, merging each interface's
 * several records by interface index. A netlink route socket is asked for the IPv4 addresses and
 * their flags to tell lifetime-bound, DHCP-given addresses from permanent ones. If the netlink
 * query fails, its map is empty and every address counts as static.
 */
#include "netboot/adapters.h"

#include <ifaddrs.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "foundation/log.h"
#include "netboot/net_text.h"

namespace {

// Addresses whose valid lifetime is not "forever", by interface index and address.
std::map<std::pair<int, uint32_t>, bool> AddressLifetimes() {
  std::map<std::pair<int, uint32_t>, bool> dynamic;
  int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return dynamic;
  struct {
    nlmsghdr header;
    ifaddrmsg body;
  } request{};
  // A dump request for all IPv4 addresses; the kernel answers with RTM_NEWADDR messages ended by
  // NLMSG_DONE.
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = RTM_GETADDR;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = 1;
  request.body.ifa_family = AF_INET;
  if (::send(fd, &request, sizeof request, 0) < 0) {
    ::close(fd);
    return dynamic;
  }
  alignas(nlmsghdr) char buffer[16384];
  bool done = false;
  while (!done) {
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    // A failed or empty read ends the loop with whatever was collected so far.
    if (got <= 0) break;
    size_t left = static_cast<size_t>(got);
    for (nlmsghdr* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
      if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
        done = true;
        break;
      }
      if (h->nlmsg_type != RTM_NEWADDR) continue;
      auto* ifa = static_cast<ifaddrmsg*>(NLMSG_DATA(h));
      uint32_t address = 0;
      // The header's 8-bit flags are only a starting value; an IFA_FLAGS attribute carries the
      // full flag set and replaces it.
      bool permanent = (ifa->ifa_flags & IFA_F_PERMANENT) != 0;
      int rest = static_cast<int>(IFA_PAYLOAD(h));
      for (rtattr* a = IFA_RTA(ifa); RTA_OK(a, rest); a = RTA_NEXT(a, rest)) {
        if (a->rta_type == IFA_LOCAL && RTA_PAYLOAD(a) == 4) std::memcpy(&address, RTA_DATA(a), 4);
        // IFA_LOCAL is taken whenever seen; IFA_ADDRESS only fills an address that is still zero.
        if (a->rta_type == IFA_ADDRESS && address == 0 && RTA_PAYLOAD(a) == 4) std::memcpy(&address, RTA_DATA(a), 4);
        if (a->rta_type == IFA_FLAGS && RTA_PAYLOAD(a) == 4) {
          uint32_t flags;
          std::memcpy(&flags, RTA_DATA(a), 4);
          permanent = (flags & IFA_F_PERMANENT) != 0;
        }
      }
      // The key holds the address in network byte order, as the kernel gives it, so it matches
      // sin_addr.s_addr from getifaddrs.
      dynamic[{static_cast<int>(ifa->ifa_index), address}] = !permanent;
    }
  }
  ::close(fd);
  return dynamic;
}

}  // namespace

bool EnumerateAdapters(std::vector<NetAdapter>& out) {
  out.clear();
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    WriteLogF(0, "GetAdaptersAddresses error %d, GetLastError %d\n", -1, errno);
    return false;
  }
  const auto lifetimes = AddressLifetimes();
  std::map<int, NetAdapter> by_index;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_name == nullptr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    int index = static_cast<int>(::if_nametoindex(a->ifa_name));
    if (index == 0) continue;
    NetAdapter& n = by_index[index];
    if (n.name.empty()) {
      n.interface_index = index;
      n.name = n.description = n.connection = a->ifa_name;
    }
    // Each record of an interface rewrites link_up, which needs both IFF_UP and IFF_RUNNING.
    n.link_up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) ? 1 : 0;
    if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET && n.ipv4 == "0.0.0.0") {
      auto* sin = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
      n.ipv4 = Ipv4Text(sin->sin_addr.s_addr);
      auto it = lifetimes.find({index, sin->sin_addr.s_addr});
      n.dhcp_state = it != lifetimes.end() && it->second ? kAdapterDhcp : kAdapterStatic;
    }
  }
  ::freeifaddrs(list);
  // std::map iteration yields the adapters in interface-index order.
  for (auto& [index, adapter] : by_index) out.push_back(adapter);
  return true;
}
