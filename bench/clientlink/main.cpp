// clientlink_bench: 40 clients doing ping round trips against the real server, against the
// real server with its counters switched off (--no-metrics), and against a plain framed echo
// server on loopback, in one run. Prints round trips per second for each, the server's ratio
// to the echo server and the ratio of metrics on to metrics off.
//
// Usage: clientlink_bench [--seconds N] [--port P] [--off-port O] [--echo-port E]
//   (N per side, default 6). The servers run headless in fresh folders, with metrics on
//   ports P..P+39 (default 12500), without on O..O+39 (default 12700); the echo server on
//   E..E+39 (default 12600).
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clientlink/frame.h"
#include "clientlink/link_client.h"

namespace {

constexpr int kClients = 40;
constexpr int kRounds = 3;

// The peer: one thread per port, each echoing every frame of its one connection at a time.
class EchoServer {
 public:
  bool Start(int first_port) {
    for (int i = 0; i < kClients; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      int one = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(first_port + i));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) return false;
      listeners_.push_back(fd);
      threads_.emplace_back([fd] { Serve(fd); });
    }
    return true;
  }
  ~EchoServer() {
    for (int fd : listeners_) ::shutdown(fd, SHUT_RDWR);
    for (std::thread& t : threads_) t.join();
    for (int fd : listeners_) ::close(fd);
  }

 private:
  static bool ReadAll(int fd, char* into, size_t n) {
    while (n > 0) {
      ssize_t r = ::recv(fd, into, n, 0);
      if (r <= 0) return false;
      into += r;
      n -= static_cast<size_t>(r);
    }
    return true;
  }
  static void Serve(int listener) {
    for (;;) {
      int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::string frame;
      for (;;) {
        char header[kFrameHeaderSize];
        if (!ReadAll(fd, header, sizeof header)) break;
        int64_t length = ParseFrameHeader(header);
        if (length < 0 || length > 65536) break;
        frame.assign(header, sizeof header);
        frame.resize(sizeof header + static_cast<size_t>(length));
        if (!ReadAll(fd, frame.data() + sizeof header, static_cast<size_t>(length))) break;
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) break;
      }
      ::close(fd);
    }
  }
  std::vector<int> listeners_;
  std::vector<std::thread> threads_;
};

// 40 clients for `seconds`, each on its own port; `round_trip` does one and says whether
// it worked. Returns round trips per second, or -1 when a client failed.
template <typename RoundTrip>
double Measure(int first_port, double seconds, RoundTrip round_trip, const char* first, const char* last) {
  std::atomic<long> total{0};
  std::atomic<bool> failed{false};
  std::atomic<bool> go{false};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      LinkClient client;
      if (!client.Connect("127.0.0.1", first_port + i, 10000) || !client.SendText(first)) {
        failed = true;
        return;
      }
      while (!go.load()) std::this_thread::yield();
      auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      long count = 0;
      while (std::chrono::steady_clock::now() < end) {
        if (!round_trip(client)) {
          failed = true;
          break;
        }
        ++count;
      }
      client.ReceiveText(2000);
      client.SendText(last);
      total += count;
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  go = true;
  for (std::thread& t : clients) t.join();
  return failed ? -1 : total.load() / seconds;
}

bool WaitForLog(const std::string& path, const std::string& text, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    if (all.str().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A headless server in a fresh folder with its client link on `port`.., counters on or off.
// Its pid once it enabled its sockets; -1 (and nothing left running) otherwise.
pid_t StartServer(const std::string& folder, int port, bool metrics) {
  pid_t server = ::fork();
  if (server == 0) {
    // Waits run at a quarter: the busy limit (10 s) stays above the measured stretch.
    ::setenv("HB_SLEEP_SCALE", "0.25", 1);
    ::setenv("HB_CLIENTLINK_PORT", std::to_string(port).c_str(), 1);
    std::string binary = std::string(HB_BINARY_DIR) + "/src/hbserver";
    if (metrics) {
      ::execl(binary.c_str(), binary.c_str(), "--headless", "--folder", folder.c_str(), nullptr);
    } else {
      ::execl(binary.c_str(), binary.c_str(), "--headless", "--no-metrics", "--folder", folder.c_str(), nullptr);
    }
    ::_exit(127);
  }
  if (server < 0) return -1;
  if (!WaitForLog(folder + "/HBserver.log", "Enabling HBserver sockets\n", 30)) {
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    return -1;
  }
  return server;
}

void StopServer(pid_t server, const std::string& folder) {
  ::kill(server, SIGTERM);
  int status = 0;
  ::waitpid(server, &status, 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 6;
  int port = 12500, off_port = 12700, echo_port = 12600;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    if (a == "--port") port = std::atoi(argv[i + 1]);
    if (a == "--off-port") off_port = std::atoi(argv[i + 1]);
    if (a == "--echo-port") echo_port = std::atoi(argv[i + 1]);
  }

  char on_folder[] = "/tmp/clientlink_bench.XXXXXX";
  char off_folder[] = "/tmp/clientlink_bench.XXXXXX";
  if (::mkdtemp(on_folder) == nullptr || ::mkdtemp(off_folder) == nullptr) return 1;
  pid_t server = StartServer(on_folder, port, true);
  pid_t quiet = server < 0 ? -1 : StartServer(off_folder, off_port, false);
  if (server < 0 || quiet < 0) {
    std::fprintf(stderr, "clientlink_bench: the server did not enable its sockets\n");
    if (server >= 0) StopServer(server, on_folder);
    return 1;
  }

  EchoServer echo;
  if (!echo.Start(echo_port)) {
    std::fprintf(stderr, "clientlink_bench: cannot listen on ports %d..%d\n", echo_port, echo_port + kClients - 1);
    StopServer(server, on_folder);
    StopServer(quiet, off_folder);
    return 1;
  }

  // A ping round trip: the reply, then the continuation and the next ping in one write,
  // as a client that chains commands sends them.
  const std::string next = BuildFrame(std::string("501\0", 4)) + BuildFrame(std::string("100\0", 4));
  const std::string ping = BuildFrame(std::string("100\0", 4));
  auto server_trip = [&next](LinkClient& c) { return c.ReceiveText(5000).value_or("") == "1" && c.SendRaw(next); };
  // Alternating rounds, so that other load on the machine falls on every side alike.
  double ours = 0, off = 0, peer = 0;
  for (int round = 0; round < kRounds && ours >= 0 && off >= 0 && peer >= 0; ++round) {
    ours += Measure(port, seconds / kRounds, server_trip, "100", "500");
    off += Measure(off_port, seconds / kRounds, server_trip, "100", "500");
    peer += Measure(
        echo_port, seconds / kRounds,
        [&ping](LinkClient& c) { return c.ReceiveText(5000).value_or("") == "100" && c.SendRaw(ping); }, "100", "100");
  }
  ours /= kRounds;
  off /= kRounds;
  peer /= kRounds;

  StopServer(server, on_folder);
  StopServer(quiet, off_folder);

  if (ours < 0 || off < 0 || peer < 0) {
    std::fprintf(stderr, "clientlink_bench: a client failed (server %.0f, no metrics %.0f, echo %.0f)\n", ours, off,
                 peer);
    return 1;
  }
  std::printf("clients: %d, %d alternating rounds, %.1f s per side\n", kClients, kRounds, seconds);
  std::printf("hbserver ping round trips/s:   %10.0f\n", ours);
  std::printf("framed echo round trips/s:     %10.0f\n", peer);
  std::printf("ratio (target >= 0.80):        %10.2f\n", ours / peer);
  std::printf("--no-metrics round trips/s:    %10.0f\n", off);
  std::printf("metrics on/off ratio: %.3f (target >= 0.97)\n", ours / off);
  return 0;
}
