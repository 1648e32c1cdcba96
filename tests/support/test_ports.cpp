#include "support/test_ports.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct PortRange {
  int first;
  int last;
};

// Where connect() takes its local ports: a test port there may be taken at any moment.
PortRange EphemeralRange() {
  PortRange range{32768, 60999};
  if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%d %d", &range.first, &range.last) != 2) range = {32768, 60999};
    std::fclose(f);
  }
  return range;
}

bool Overlaps(int first, int last, PortRange range) { return first <= range.last && range.first <= last; }

// The client link's and the TFTP transfers' own ports, which a server started without
// test settings binds.
constexpr PortRange kServerDefaults[] = {{12060, 12099}, {42000, 42099}};

std::vector<int> CandidateBlocks() {
  PortRange ephemeral = EphemeralRange();
  std::vector<int> blocks;
  for (int first = kTestPortBase; first + kTestPortBlock - 1 <= 65535; first += kTestPortBlock) {
    int last = first + kTestPortBlock - 1;
    bool clear = !Overlaps(first, last, ephemeral);
    for (PortRange taken : kServerDefaults) clear = clear && !Overlaps(first, last, taken);
    if (clear) blocks.push_back(first);
  }
  return blocks;
}

bool Bindable(int type, int port) {
  int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return free;
}

// Binds the block's name; the descriptor stays open for the life of the process.
bool ClaimBlock(int first) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = "hbtest-ports-" + std::to_string(first);
  name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
  // The whole zero-padded path is the name, as Node binds one.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return false;
  }
  for (int port = first; port < first + kTestPortBlock; ++port) {
    if (!Bindable(SOCK_STREAM, port) || !Bindable(SOCK_DGRAM, port)) {
      ::close(fd);
      return false;
    }
  }
  return true;
}

std::mutex mutex;
int next_port = 0;
int block_end = 0;

}  // namespace

int TestPorts(int count) {
  if (count < 1 || count > kTestPortBlock) {
    ADD_FAILURE() << "TestPorts(" << count << "): 1 to " << kTestPortBlock << " ports at a time";
    return 0;
  }
  std::lock_guard<std::mutex> lock(mutex);
  if (block_end - next_port < count) {
    static std::vector<int> blocks = CandidateBlocks();
    static size_t tried = 0;
    // Processes started together begin their search at different blocks.
    size_t start = static_cast<size_t>(::getpid());
    bool claimed = false;
    for (; tried < blocks.size() && !claimed; ++tried) {
      int first = blocks[(start + tried) % blocks.size()];
      if (ClaimBlock(first)) {
        next_port = first;
        block_end = first + kTestPortBlock;
        claimed = true;
      }
    }
    if (!claimed) {
      ADD_FAILURE() << "no free block of test ports";
      return 0;
    }
  }
  int first = next_port;
  next_port += count;
  return first;
}
