/*
 * Keeps a fixed table of socket slots and hands out one accepted TCP connection per slot use. A
 * use begins with ClaimSlot, which marks the slot in use and bumps its generation. AcceptOnSlot
 * then binds, listens and accepts, and records the Connection in the slot. The use ends from its
 * owner through CloseSlotGracefully or from outside through CancelSlot. A release takes effect
 * only while the generation still matches, so a late release from a cancelled use cannot free a
 * newer one. The file also finds this host's IPv4 address and reads the listen endpoint from the
 * environment.
 */
#include "clientlink/socket_table.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "foundation/log.h"
#include "netboot/net_text.h"
#include "platform/clock.h"
#include "platform/state.h"

namespace {

// `state` is 0 for free and 1 for in use. `generation` counts uses. `link` is empty while
// listening. The mutex guards all three.
struct Slot {
  std::mutex mutex;
  int state = 0;
  uint64_t generation = 0;
  std::shared_ptr<Connection> link;
};

Slot slots[kSlotCount];

std::mutex ip_mutex;
std::string this_ip;
std::once_flag network_started;

constexpr int kGracefulDrainMs = 2000;

bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

// Reads under the slot's mutex; the value can change as soon as it returns.
int SlotStateLocked(int slot) {
  std::lock_guard<std::mutex> lock(slots[slot].mutex);
  return slots[slot].state;
}

// Claims the slot for a new use; returns its generation.
uint64_t ClaimSlot(int slot) {
  std::lock_guard<std::mutex> lock(slots[slot].mutex);
  slots[slot].state = 1;
  // Drops any connection left over from an earlier use.
  slots[slot].link.reset();
  return ++slots[slot].generation;
}

void ReleaseSlot(int slot, uint64_t generation) {
  if (!ValidSlot(slot)) return;
  std::lock_guard<std::mutex> lock(slots[slot].mutex);
  // A different generation means the slot was cancelled or claimed again since; the newer use is
  // left alone.
  if (slots[slot].generation != generation) return;
  slots[slot].state = 0;
  slots[slot].link.reset();
}

// A null `failure` makes the option silent on error.
void SetOption(int fd, int level, int name, int value, const char* failure) {
  if (::setsockopt(fd, level, name, &value, sizeof value) != 0 && failure != nullptr) WriteLog(failure, 0);
}

// First octet 127: loopback, whatever the other octets say.
bool IsLoopback(const in_addr& a) { return (ntohl(a.s_addr) >> 24) == 127; }

// The first non-loopback IPv4 address of an interface that is up; loopback only when
// there is nothing else.
std::string FindHostAddress() {
  ifaddrs* list = nullptr;
  // When the interface list cannot be read, the result is an empty string.
  if (::getifaddrs(&list) != 0) return {};
  std::string found;
  for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    const in_addr& a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
    // Skips 0.x.x.x addresses, and skips any loopback once something has been found.
    if ((ntohl(a.s_addr) >> 24) == 0 || (IsLoopback(a) && !found.empty())) continue;
    found = Ipv4Text(a.s_addr);
    if (!IsLoopback(a)) break;
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace

LinkEndpoint GetLinkEndpoint() {
  LinkEndpoint endpoint;
  // The environment is read on every call.
  if (const char* address = std::getenv("HB_CLIENTLINK_ADDRESS")) endpoint.address = address;
  if (const char* port = std::getenv("HB_CLIENTLINK_PORT")) {
    int value = std::atoi(port);
    // The upper bound keeps all 40 ports in range: 65496 + 39 = 65535. Non-numeric text gives 0,
    // which keeps the default.
    if (value > 0 && value <= 65535 - 39) endpoint.first_port = value;
  }
  return endpoint;
}

int Talksock_TestbindPort(int attempts, int quiet) {
  // Slots are only reset before any session exists: a later call must not orphan live ones.
  std::call_once(network_started, [] {
    for (Slot& s : slots) {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.state = 0;
      s.link.reset();
    }
  });
  // Any attempts value of 0 or more means exactly one try.
  int tries = attempts < 0 ? 45 : 1;
  std::string address;
  for (int attempt = 1; attempt <= tries; ++attempt) {
    if (!quiet) WriteLog("gethostname()\n", 0);
    char name[256] = {};
    // A gethostname failure returns 0 at once and leaves the stored address as it was.
    if (::gethostname(name, sizeof name - 1) != 0) return 0;
    address = FindHostAddress();
    if (!address.empty() && address.rfind("127.", 0) != 0) break;
    if (attempt < tries) {
      WriteLog(".", 0);
      Sleep(1000);
    }
  }
  {
    std::lock_guard<std::mutex> lock(ip_mutex);
    // Stored even when empty or loopback, so ThisIP can return either.
    this_ip = address;
  }
  if (!quiet) {
    WriteLogF(0, "thisIP = %s\n", address.c_str());
    WriteLog("Talksock_TestbindPort()\n", 0);
  }
  return !address.empty() && address.rfind("127.", 0) != 0 ? 1 : 0;
}

std::string ThisIP() {
  std::lock_guard<std::mutex> lock(ip_mutex);
  return this_ip;
}

std::shared_ptr<Connection> AcceptOnSlot(int slot, int port, const std::atomic<bool>& cancel) {
  if (!ValidSlot(slot)) return nullptr;
  int polls = 0;
  // For example, a release after 5 polls proceeds, while a release after 25 polls still ends in
  // the failure below.
  while (SlotStateLocked(slot) == 1 && polls < 60) {
    ::usleep(100000);
    ++polls;
  }
  if (polls >= 20) return nullptr;
  const uint64_t generation = ClaimSlot(slot);

  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    WriteLog("Can't bind socket\n", 1);
    ReleaseSlot(slot, generation);
    return nullptr;
  }
  // SO_REUSEADDR lets the port be bound again right after the previous use closed it.
  SetOption(listener, SOL_SOCKET, SO_REUSEADDR, 1, nullptr);
  SetOption(listener, IPPROTO_TCP, TCP_NODELAY, 1, "TCP_NODELAY failed beg socket prime\n");

  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(port));
  std::string address = GetLinkEndpoint().address;
  // An address that is not valid dotted IPv4 falls back to all local addresses.
  if (address.empty() || ::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
    local.sin_addr.s_addr = htonl(INADDR_ANY);
  }
  if (::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    WriteLog("Can't bind socket\n", 1);
    ::close(listener);
    ReleaseSlot(slot, generation);
    return nullptr;
  }
  // A failed listen affects only this attempt: one retry, then the session's restart path.
  if (::listen(listener, 1) != 0 && ::listen(listener, 1) != 0) {
    WriteLog("** Connection Limit can not be set\r\n", 1);
    ::close(listener);
    ReleaseSlot(slot, generation);
    return nullptr;
  }

  int fd = -1;
  while (fd < 0) {
    if (cancel.load() || State().stop.load()) {
      ::close(listener);
      ReleaseSlot(slot, generation);
      return nullptr;
    }
    pollfd p{listener, POLLIN, 0};
    // Polls in 200 ms steps so that cancel and stop are seen while waiting.
    int ready = ::poll(&p, 1, 200);
    // Any poll error other than EINTR ends the loop with fd still -1.
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    // Interrupted, aborted or not-yet-ready accepts are retried. Other errors end the loop.
    if (fd < 0 && (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN)) continue;
    if (fd < 0) break;
  }
  if (fd < 0) {
    WriteLogF(1, "** accept error code: %d\r\n", errno);
    ::close(listener);
    ReleaseSlot(slot, generation);
    return nullptr;
  }
  ::close(listener);

  // Linger on with 1 second: close waits up to a second for unsent data.
  linger lg{1, 1};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1, nullptr);
  SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1, "TCP_NODELAY failed beg socket\n");
  SetOption(fd, SOL_SOCKET, SO_RCVBUF, 65536, "SOL_SOCKET SO_RCVBUF failed beg socket\n");
  SetOption(fd, SOL_SOCKET, SO_SNDBUF, 65536, "SOL_SOCKET SO_SNDBUF failed beg socket\n");
  SetOption(fd, SOL_SOCKET, SO_REUSEADDR, 1, nullptr);

  auto link = std::make_shared<Connection>(fd, slot, generation);
  std::lock_guard<std::mutex> lock(slots[slot].mutex);
  // CancelSlot may have bumped the generation during the accept. The new connection is then
  // cancelled instead of stored.
  if (slots[slot].generation != generation) {
    link->Cancel();  // the slot was taken away while we waited
    return nullptr;
  }
  slots[slot].link = link;
  return link;
}

void CancelSlot(int slot) {
  if (!ValidSlot(slot)) return;
  std::shared_ptr<Connection> link;
  {
    std::lock_guard<std::mutex> lock(slots[slot].mutex);
    // The link is moved out under the lock and cancelled outside it.
    link = std::move(slots[slot].link);
    slots[slot].state = 0;
    // The bump makes the owner's later ReleaseSlot, and AcceptOnSlot's final check, see a stale
    // use.
    ++slots[slot].generation;
  }
  if (link) link->Cancel();
}

void CloseSlotGracefully(Connection& link) {
  // The drain happens only when the connection's state is non-zero. The release follows either way
  // and is ignored if the slot moved on.
  if (link.state() != 0) link.CloseGracefully(kGracefulDrainMs);
  ReleaseSlot(link.slot(), link.generation());
}

void CloseAllSlots() {
  for (int i = 0; i < kSlotCount; ++i) CancelSlot(i);
}
