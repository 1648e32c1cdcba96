// The real server with its console, network boot on a veth pair of a network namespace
// the test process makes for itself (gone when it ends), and real peers: promtool, hbclient
// and curl's TFTP client.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/metric_value.h"
#include "support/run_command.h"
#include "support/server_peer_test.h"
#include "support/test_ports.h"
#include "support/wait_until.h"

namespace {

// This one address is put on hbmon0, named as the DHCP server's address in dhcp.ini and used as
// the host in curl's TFTP URL. All three must agree for the download to reach the server.
constexpr const char* kBenchAddress = "10.77.201.1";
constexpr const char* kBootFile = "TFTP/x64/Boot/boot.sdi";
// With TFTP's default 512-byte blocks, 150001 bytes make 292 full blocks and a last one of 497
// bytes. The byte counter must then count the short block exactly.
constexpr size_t kBootFileSize = 150001;  // not a whole number of blocks

// The names every helper of the server registers, with their type and a sample that must
// be there whatever has happened yet ("" when a family may have none).
struct Name {
  const char* name;
  const char* type;
  const char* sample;
};
// Every name must have its "# TYPE" line. The sample must also carry a value unless it is "", as
// it is for the HTTP boot counter.
const Name kNames[] = {
    {"hbserver_process_start_time_seconds", "gauge", "hbserver_process_start_time_seconds"},
    {"hbserver_clientlink_sessions_active", "gauge", "hbserver_clientlink_sessions_active"},
    {"hbserver_clientlink_commands_total", "counter", "hbserver_clientlink_commands_total{command=\"100\"}"},
    {"hbserver_clientlink_uploads_acknowledged_total", "counter", "hbserver_clientlink_uploads_acknowledged_total"},
    {"hbserver_dhcp_offers_total", "counter", "hbserver_dhcp_offers_total{server=\"1\"}"},
    {"hbserver_dhcp_acks_total", "counter", "hbserver_dhcp_acks_total{server=\"1\"}"},
    {"hbserver_dhcp_naks_total", "counter", "hbserver_dhcp_naks_total{server=\"1\"}"},
    {"hbserver_dhcp_declines_total", "counter", "hbserver_dhcp_declines_total{server=\"1\"}"},
    {"hbserver_dhcp_leases", "gauge", "hbserver_dhcp_leases{server=\"1\"}"},
    {"hbserver_tftp_transfers_active", "gauge", "hbserver_tftp_transfers_active"},
    {"hbserver_tftp_sent_bytes_total", "counter", "hbserver_tftp_sent_bytes_total"},
    {"hbserver_tftp_transfers_completed_total", "counter", "hbserver_tftp_transfers_completed_total"},
    {"hbserver_tftp_transfers_failed_total", "counter", "hbserver_tftp_transfers_failed_total"},
    {"hbserver_httpboot_requests_total", "counter", ""},
    {"hbserver_log_write_failures_total", "counter", "hbserver_log_write_failures_total"},
    {"hbserver_chromebook_devices_in_progress", "gauge", "hbserver_chromebook_devices_in_progress"},
    {"hbserver_deferred_queue_length", "gauge", "hbserver_deferred_queue_length"},
    {"hbserver_deferred_queue_oldest_age_seconds", "gauge", "hbserver_deferred_queue_oldest_age_seconds"},
    {"hbserver_certificates_written_total", "counter", "hbserver_certificates_written_total"},
    {"hbserver_database_uploads_total", "counter", "hbserver_database_uploads_total{result=\"failed\"}"},
    {"hbserver_erp_uploads_total", "counter", "hbserver_erp_uploads_total{result=\"done\"}"},
};

// A status of 0 with an empty body is what Get returns when the reply is not an HTTP/1.1 answer
// with a header end.
struct Answer {
  int status = 0;
  std::string body;
};

class MonitoringPeerTest : public ServerPeerTest {
 protected:
  // The base SetUp runs before the root check, and GTEST_SKIP in SetUp also skips the test body.
  // After unshare the veth pair, the addresses and the ports live only in the test's own
  // namespace.
  void SetUp() override {
    ServerPeerTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "a network namespace of the test's own needs root";
    ASSERT_EQ(::unshare(CLONE_NEWNET), 0);
    std::string out;
    // The lo interface is brought up first so the console can still be reached on loopback inside
    // the new namespace.
    ASSERT_EQ(RunCommand(std::string("ip link set lo up && ip link add hbmon0 type veth peer name hbmon1 && ip addr add ") +
                             kBenchAddress + "/24 dev hbmon0 && ip link set hbmon0 up && ip link set hbmon1 up 2>&1",
                         out),
              0)
        << out;
    // One DHCP server (with its TFTP server) on the bench side of the pair, every
    // network-boot port moved to the test's own.
    const int ports = TestPorts(7);
    // TestPorts(7) gives a base, and the seven network-boot ports are numbered base to base+6. For
    // example, with a base of 40000, DHCP uses 40000, TFTP 40003 and the Chromebook port 40006.
    // The TFTP port is kept for curl and for the test that occupies it.
    tftp_port_ = ports + 3;
    WriteFile("HBserver/config/hosts.ini",
              "[NETBOOT]\nDHCP_PORT = " + std::to_string(ports) + "\nDHCP_CLIENT_PORT = " + std::to_string(ports + 1) +
                  "\nBSDP_PORT = " + std::to_string(ports + 2) + "\nTFTP_PORT = " + std::to_string(tftp_port_) +
                  "\nTFTP_SLOT_PORT = 0\nHTTP_BOOT_PORT = " + std::to_string(ports + 4) +
                  "\nBROADCAST_PORT = " + std::to_string(ports + 5) +
                  "\nCHROMEBOOK_PORT = " + std::to_string(ports + 6) + "\n");
    // One DHCP server at the bench address, started automatically both globally and for the server
    // itself. Its number is the server="1" label in the metric samples.
    WriteFile("HBserver/config/dhcp.ini",
              std::string("[GLOBAL_OPTIONS]\nServerCount = 1\nAutoStart = 1\nVendorSpecific_HB = 1\n\n") +
                  "[DHCP_SERVER_1]\nMAC = \"\"\nAddress = \"" + kBenchAddress +
                  "\"\nSubnet_Size = 20\nAutoStart = 1\nDHCP_LogLevel = 2\n");
    WriteFile("HBserver/HBPXEwin.hb", "HB server configured\n");
    // The boot file sits under the server folder at the same relative path that curl asks for,
    // filled with kBootFileSize bytes so the download size can be checked exactly.
    WriteFile("HBserver/" + std::string(kBootFile), std::string(kBootFileSize, 'b'));
  }

  // GET `path` of the console.
  Answer Get(const std::string& path) {
    // The console reply is read whole. The status is the number right after the 9-character prefix
    // "HTTP/1.1 ", and the body is everything after the first blank line. For example, "HTTP/1.1
    // 503 ...\r\n\r\nTFTP server 1\n" gives status 503 and body "TFTP server 1\n".
    const std::string reply = ConsoleConnection(server_->ConsolePort(), "GET", path, "", "").ReadAll();
    Answer answer;
    const size_t end = reply.find("\r\n\r\n");
    // rfind with position 0 is a prefix test.
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return answer;
    answer.status = std::atoi(reply.c_str() + 9);
    answer.body = reply.substr(end + 4);
    return answer;
  }

  // Starts the server and waits until /healthz answers `status` with `body`.
  void StartAndWaitForHealth(int status, const std::string& body) {
    StartWithConsole();
    // If the server did not start, polling /healthz is skipped and the failure already reported
    // stands.
    if (HasFatalFailure()) return;
    Answer health;
    // Polls until status and body both match. On timeout, the last answer and the server log are
    // printed.
    EXPECT_TRUE(WaitUntil([&] {
      health = Get("/healthz");
      return health.status == status && health.body == body;
    }, 30000)) << health.status << " " << health.body << server_->Log();
  }

  int tftp_port_ = 0;
};

TEST_F(MonitoringPeerTest, MetricsArePromtoolCleanAndCarryEveryName) {
  // Taken before the start. The checks below allow one second on each side because time() counts
  // in whole seconds.
  const double started = static_cast<double>(std::time(nullptr));
  StartAndWaitForHealth(200, "ok\n");
  const Answer metrics = Get("/metrics");
  ASSERT_EQ(metrics.status, 200) << metrics.body;
  WriteFile("metrics.txt", metrics.body);
  std::string out;
  // promtool must both exit with 0 and print nothing, so even a warning fails the test.
  EXPECT_EQ(RunCommand("promtool check metrics < metrics.txt 2>&1", out), 0) << out;
  EXPECT_EQ(out, "");
  for (const Name& n : kNames) {
    SCOPED_TRACE(n.name);
    // The TYPE line must end the name with exactly the given type and a newline.
    EXPECT_NE(metrics.body.find(std::string("# TYPE ") + n.name + " " + n.type + "\n"), std::string::npos);
    if (*n.sample != '\0') {
      // MetricValue yields an optional, so this passes only when the sample line is present and
      // has a value.
      EXPECT_TRUE(MetricValue(metrics.body, n.sample));
    }
  }
  const double start_time = MetricValue(metrics.body, "hbserver_process_start_time_seconds").value_or(0);
  EXPECT_GE(start_time, started - 1);
  EXPECT_LE(start_time, static_cast<double>(std::time(nullptr)) + 1);
}

TEST_F(MonitoringPeerTest, CountersMoveByExactlyWhatPeersDid) {
  StartAndWaitForHealth(200, "ok\n");
  struct Counter {
    const char* series;
    double by;
  };
  constexpr int kPings = 5;
  const Counter counters[] = {
      {"hbserver_clientlink_commands_total{command=\"100\"}", kPings},
      {"hbserver_tftp_sent_bytes_total", static_cast<double>(kBootFileSize)},
      {"hbserver_tftp_transfers_completed_total", 1},
  };
  // Taken after /healthz answers ok, so work done during startup is not part of the difference.
  const std::string before = Get("/metrics").body;

  // Each ping is expected to be counted once under command 100, so five runs must add exactly 5.
  const std::string hbclient = std::string(HB_BINARY_DIR) + "/tools/hbclient/hbclient --port " +
                               std::to_string(server_->LinkPort()) + " ping";
  for (int i = 0; i < kPings; ++i) {
    std::string out;
    ASSERT_EQ(RunCommand(hbclient + " 2>&1", out), 0) << out;
    ASSERT_EQ(out, "1\n");
  }
  std::string out;
  ASSERT_EQ(RunCommand("curl -sS --max-time 30 -o boot.sdi tftp://" + std::string(kBenchAddress) + ":" +
                           std::to_string(tftp_port_) + "/" + kBootFile + " 2>&1",
                       out),
            0)
      << out << server_->Log();
  // The size check shows that the whole file, short last block included, arrived before the
  // counters are compared.
  ASSERT_EQ(ReadFile("boot.sdi").size(), kBootFileSize);

  std::string after;
  // Counters may be published a little after the work they count. This waits until each series is
  // at least its before value plus its step, and a missing series counts as 0.
  auto moved = [&] {
    after = Get("/metrics").body;
    for (const Counter& c : counters) {
      if (MetricValue(after, c.series).value_or(0) < MetricValue(before, c.series).value_or(0) + c.by) return false;
    }
    return true;
  };
  EXPECT_TRUE(WaitUntil(moved, 10000)) << after;
  // The wait accepts overshoot, so exact equality is checked afterwards. A counter that moved
  // twice for one transfer would fail here.
  for (const Counter& c : counters) {
    EXPECT_EQ(MetricValue(after, c.series).value_or(0) - MetricValue(before, c.series).value_or(0), c.by) << c.series;
  }
}

// A UDP socket bound to the TFTP port on every address, before the server starts, makes /healthz
// answer 503 and name TFTP server 1. Once the server is stopped and the port is freed, a fresh
// start answers 200 "ok" again.
TEST_F(MonitoringPeerTest, HealthNamesTheServiceThatCannotRun) {
  // Another program holds the TFTP port before the server starts.
  const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(tftp_port_));
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
  StartAndWaitForHealth(503, "TFTP server 1\n");
  // The holder is closed only after the server has stopped, so the second start finds the port
  // free.
  ASSERT_EQ(server_->Stop(SIGTERM), 1);
  ::close(holder);
  StartAndWaitForHealth(200, "ok\n");
}

}  // namespace
