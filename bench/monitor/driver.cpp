// monitor_bench_driver: makes the monitored systems change status over the client link, as
// running clients do: each address gets a screen snapshot with new texts `rate` times a
// second (another serial number and model, which the slot shows), spread over the 40 sessions.
// The snapshots carry no picture, so the page's load is the event stream, not thumbnail fetches.
//
// Usage: monitor_bench_driver HOST FIRST_PORT SECONDS RATE ADDRESS...
//   Prints the number of snapshots the server acknowledged.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "clientlink/commands.h"
#include "clientlink/link_client.h"

namespace {

constexpr int kSessions = 40;

// One HB_SEND_SNAPSHOT exchange without a picture; true when acknowledged.
bool SendSnapshot(LinkClient& link, const std::string& address, long round) {
  const std::string serial = "SN" + address.substr(address.rfind('.') + 1) + "-" + std::to_string(round % 10);
  const std::string model = round % 2 == 0 ? "Latitude 5400" : "OptiPlex 7070";
  if (!link.SendNumber(HB_SEND_SNAPSHOT) || !link.SendText(address) || !link.SendText(serial) ||
      !link.SendText(model) || !link.SendText("Erasing |" + std::to_string(round % 100) + " pass 1") ||
      !link.SendText("24 40 0") || !link.Send(std::string(24, '\0')) || !link.Send(std::string(40, '\0')) ||
      !link.Send(std::string())) {
    return false;
  }
  return link.ReceiveText(5000).value_or("") == std::to_string(kReplyAck);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s HOST FIRST_PORT SECONDS RATE ADDRESS...\n", argv[0]);
    return 2;
  }
  const std::string host = argv[1];
  const int first_port = std::atoi(argv[2]);
  const double seconds = std::atof(argv[3]);
  const double rate = std::atof(argv[4]);
  std::vector<std::string> addresses(argv + 5, argv + argc);
  std::atomic<long> acknowledged{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> sessions;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  for (int s = 0; s < kSessions; ++s) {
    sessions.emplace_back([&, s] {
      std::vector<std::string> mine;
      for (size_t i = static_cast<size_t>(s); i < addresses.size(); i += kSessions) mine.push_back(addresses[i]);
      if (mine.empty()) return;
      const auto period = std::chrono::duration<double>(1.0 / rate);
      for (long round = 0;; ++round) {
        auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * round);
        if (due >= end) break;
        std::this_thread::sleep_until(due);
        // One connection a round: the server restarts a session held for much longer.
        LinkClient link;
        if (!link.Connect(host, first_port + s, 10000)) {
          failed = true;
          return;
        }
        for (size_t k = 0; k < mine.size(); ++k) {
          // Every exchange after the first is announced as one more on the same connection.
          if ((k > 0 && !link.SendNumber(kContinueMore)) || !SendSnapshot(link, mine[k], round)) {
            failed = true;
            return;
          }
          ++acknowledged;
        }
        if (!link.SendNumber(kContinueEnd) || !link.WaitForClose(5000)) {
          failed = true;
          return;
        }
      }
    });
  }
  for (std::thread& t : sessions) t.join();
  std::printf("%ld\n", acknowledged.load());
  return failed ? 1 : 0;
}
