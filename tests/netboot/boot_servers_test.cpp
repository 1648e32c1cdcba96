// TFTP and HTTP boot bound to a DHCP server record: progress reaches the client list and
// the entry, operator settings reach the next request, Apple clients are marked, shutdown
// stops everything before the cache goes, and nothing that stops a server holds up the
// status or overruns its time limit.
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "foundation/parts.h"
#include "netboot/boot_servers.h"
#include "netboot/client_list.h"
#include "netboot/dhcp_server.h"
#include "netboot/netboot_hooks.h"
#include "netboot/register.h"
#include "netboot/tftp_cache.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/state.h"
#include "support/gate.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"
#include "support/wait_until.h"
#include "tftp_client.h"

namespace {

// Holds the thread that tells the monitor about a newly marked Apple client (an HTTP boot
// handler) at the gate.
class HoldingConsole : public ScriptedConsole {
 public:
  // Set by HeldRequest. Only while it is true does the monitor hook stop at the gate, so other
  // notifications pass through.
  std::atomic<bool> hold{false};
  Gate gate;
};

class BootServersTest : public TempFolderTest {
 protected:
  // The two ports come one after the other from TestPorts. The boot files written here are the
  // ones the downloads compare against. DHCP server 0 is marked running by hand, and TFTP server 0
  // must start before each test.
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetLogFirstWrite();
    tftp_port_ = static_cast<uint16_t>(TestPorts(2));
    http_port_ = static_cast<uint16_t>(tftp_port_ + 1);
    WriteFile("config/hosts.ini", "[NETBOOT]\r\nTFTP_PORT = " + std::to_string(tftp_port_) +
                                      "\r\nTFTP_SLOT_PORT = 0\r\nHTTP_BOOT_PORT = " + std::to_string(http_port_) + "\r\n");
    LoadHosts();
    WriteFile("TFTP/x64/pxeboot.n12", std::string(5000, 'p'));
    WriteFile("TFTP/x64/sources/boot_10_x64.wim", std::string(300000, 'w'));
    WriteFile("TFTP/x64/Boot/BCD.efi", "efi bcd");
    State().server_folder = folder_;
    SetDhcpServerCount(1);
    DhcpServerConfig config;
    config.address = "127.0.0.1";
    config.subnet_size = 100;
    GetDhcpServer(0).SetConfig(config);
    GetDhcpServer(0).Pool().Build({127, 0, 0, 1}, 100);
    GetDhcpServer(0).running.store(1);
    ClearClientRows();
    RegisterNetboot(parts_);
    // Set after RegisterNetboot, so this hook is the one in place during the test.
    GetNetbootHooks().monitor_changed = [this](const std::string&) {
      if (console_.hold) console_.gate.Arrive();
    };
    ASSERT_EQ(TFTP_Start_Server(0), 1);
  }
  void TearDown() override {
    // The gate is opened first so that no held handler is still waiting when the servers are
    // stopped below.
    console_.gate.Open();
    TFTP_StopServers();
    GetNetbootHooks().monitor_changed = nullptr;
    GetDhcpServer(0).running.store(0);
    TempFolderTest::TearDown();
    LoadHosts();  // later tests of this process see the standard ports again
  }

  // "<no row>" never starts with a status the tests wait for, so a missing row keeps WaitRowStatus
  // waiting.
  std::string RowStatus(const std::string& address) {
    for (const ClientRow& row : ClientRows()) {
      if (row.address_text == address) return row.status_text;
    }
    return "<no row>";
  }
  // Waits until the row's status starts with `start`; returns the status it ended with.
  std::string WaitRowStatus(const std::string& address, const std::string& start) {
    // The result of the wait is ignored. Returning the status actually reached lets the caller's
    // EXPECT show what came instead.
    WaitUntil([&] { return RowStatus(address).rfind(start, 0) == 0; });
    return RowStatus(address);
  }
  std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(http_port_) + path; }

  // Starts a request for /Boot/BCD that marks this host as Apple and is held at the gate.
  std::thread HeldRequest() {
    // The hold is set before curl runs, so the monitor notification for the newly marked Apple
    // client stops at the gate. WaitArrived confirms the HTTP boot handler is held before the
    // thread is returned, and the caller must join it.
    console_.hold = true;
    std::thread request([this] {
      RunProcess({"curl", "-s", "--max-time", "20", "-o", "/dev/null", Url("/Boot/BCD?IP=127.0.0.1")}, 30000);
    });
    EXPECT_TRUE(console_.gate.WaitArrived());
    return request;
  }

  uint16_t tftp_port_ = 0, http_port_ = 0;
  HoldingConsole console_;
  Parts parts_;
};

TEST_F(BootServersTest, ProgressReachesTheClientListAndTheEntry) {
  // The status text names port 69 even though the server listens on tftp_port_.
  EXPECT_EQ(TftpStatus(0), "TFTP Ready on port 69");
  RawTftpClient client(tftp_port_);
  EXPECT_EQ(client.Download("TFTP\\x64\\pxeboot.n12", 512, 1), std::string(5000, 'p'));
  // The wanted status is the file name, 16 spaces, then "   100%". The wait returns the status it
  // saw, so a mismatch shows the real text.
  EXPECT_EQ(WaitRowStatus("127.0.0.1", "TFTP\\x64\\pxeboot.n12" + std::string(16, ' ') + "   100%"),
            "TFTP\\x64\\pxeboot.n12" + std::string(16, ' ') + "   100%");
  DhcpClientEntry entry;
  ASSERT_TRUE(GetDhcpServer(0).Pool().CopyEntry(GetDhcpServer(0).Pool().IndexOfAddressText("127.0.0.1"), entry));
  EXPECT_EQ(entry.progress, "100%");

  RawTftpClient image(tftp_port_);
  // The file written in SetUp is sources/boot_10_x64.wim, and the request for \sources\boot.wim
  // must return its 300000 bytes. After that, the row moves on to "Starting WinPE after ".
  EXPECT_EQ(image.Download("\\sources\\boot.wim", 1456, 4), std::string(300000, 'w'));
  std::string status = WaitRowStatus("127.0.0.1", "Starting WinPE after ");
  EXPECT_EQ(status.rfind("Starting WinPE after ", 0), 0u) << status;
}

TEST_F(BootServersTest, OperatorSettingsReachTheNextRequest) {
  // The operator's window size of 8 must replace the client's request for 4 in the OACK. It is set
  // back to 0 at the end because the globals outlive this test.
  UpdateNetbootGlobals([](NetbootGlobals& g) { g.windowsize = 8; });
  RawTftpClient client(tftp_port_);
  client.Request("TFTP\\x64\\pxeboot.n12", {{"windowsize", "4"}});
  std::string oack = client.Receive();
  EXPECT_NE(oack.find(std::string("windowsize") + '\0' + "8"), std::string::npos);
  // Sends a TFTP error to end the transfer, since only the OACK was needed.
  client.Error(0, "enough");
  UpdateNetbootGlobals([](NetbootGlobals& g) { g.windowsize = 0; });
}

TEST_F(BootServersTest, HttpBootMarksAppleClientsAndShutdownStopsEverything) {
  std::string url = Url("/Boot/BCD?IP=127.0.0.20");
  RunProcess({"curl", "-s", "--max-time", "10", "--interface", "127.0.0.20", "-o", "out.bin", url}, 20000);
  EXPECT_EQ(ReadFile("out.bin"), "efi bcd");
  DhcpClientEntry entry;
  ASSERT_TRUE(GetDhcpServer(0).Pool().CopyEntry(GetDhcpServer(0).Pool().IndexOfAddressText("127.0.0.20"), entry));
  EXPECT_EQ(entry.architecture, 255);
  EXPECT_EQ(entry.changed, 1);

  // Releasing the TFTP cache must also stop the servers, so the status changes and the cache holds
  // no records. The old out.bin is removed so that an empty read proves the second request got
  // nothing.
  parts_.release_tftp_cache();
  EXPECT_EQ(TftpStatus(0), "TFTP not running");
  EXPECT_TRUE(TftpCacheSnapshot()->records.empty());
  std::remove("out.bin");
  RunProcess({"curl", "-s", "--max-time", "5", "-o", "out.bin", url}, 20000);
  EXPECT_EQ(ReadFile("out.bin"), "");
}

TEST_F(BootServersTest, TheStatusAnswersWhileTheServersStop) {
  // The stop thread waits behind the held HTTP boot handler. TftpStatus must still answer within 5
  // seconds instead of waiting for that stop.
  std::thread request = HeldRequest();
  std::thread stop([] { TFTP_StopServers(); });
  std::optional<std::string> status =
      ResultWithin<std::string>(std::chrono::seconds(5), console_.gate, [] { return TftpStatus(0); });
  EXPECT_TRUE(status.has_value()) << "the status waited for the stop";
  console_.gate.Open();
  stop.join();
  request.join();
  EXPECT_EQ(TftpStatus(0), "TFTP not running");
}

// After RequestStop, Join with a 200 ms limit must return within 5 seconds and report false while
// the handler is held. Once the gate opens, a second Join must succeed.
TEST_F(BootServersTest, ShutdownKeepsItsTimeLimitWhileAServerIsHeld) {
  std::thread request = HeldRequest();
  Service& servers = BootServersService();
  servers.RequestStop();
  std::optional<bool> joined = ResultWithin<bool>(std::chrono::seconds(5), console_.gate,
                                                  [&servers] { return servers.Join(std::chrono::milliseconds(200)); });
  EXPECT_TRUE(joined.has_value()) << "Join overran its time limit";
  EXPECT_FALSE(joined.value_or(true)) << "an HTTP boot handler still runs";
  console_.gate.Open();
  EXPECT_TRUE(servers.Join(std::chrono::seconds(10)));
  request.join();
  EXPECT_EQ(TftpStatus(0), "TFTP not running");
}

TEST_F(BootServersTest, RegisteringTwiceWiresTheBootServersOnce) {
  Parts parts;
  RegisterNetboot(parts);
  RegisterNetboot(parts);
  // Comparing the set size with the list size shows no service appears twice after registering
  // twice.
  EXPECT_EQ(std::set<Service*>(parts.services.begin(), parts.services.end()).size(), parts.services.size());
  EXPECT_EQ(std::count(parts.services.begin(), parts.services.end(), &BootServersService()), 1);
  EXPECT_EQ(TftpStatus(0), "TFTP Ready on port 69");
  // Leaving PXE mode stops the boot servers with the DHCP servers.
  parts.dhcp_set_autostart_and_running(false);
  EXPECT_EQ(TftpStatus(0), "TFTP not running");
  // Restores PXE mode so the rest of the suite finds the servers running again.
  parts.dhcp_set_autostart_and_running(true);
}

}  // namespace
