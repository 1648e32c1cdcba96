// One server's answers to whole datagrams through a stub of its sockets, and its start,
// stop and restart.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "foundation/log.h"
#include "netboot/adapter_scan.h"
#include "netboot/boot_config.h"
#include "netboot/client_list.h"
#include "netboot/dhcp_reply.h"
#include "netboot/dhcp_service.h"
#include "netboot/dhcp_test_support.h"
#include "netboot/netboot_health.h"
#include "netboot/netboot_metrics.h"
#include "netboot/pool_actions.h"
#include "netboot/register.h"
#include "netboot/reservations.h"
#include "platform/clock.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// In network byte order, to compare with the address a reply was sent to.
const uint32_t kBroadcast = htonl(INADDR_BROADCAST);

class DhcpServerTest : public TempFolderTest {
 protected:
  // The sleep scale shortens the server's own waits. Server 0 is set up as the only server, the
  // globals are reset to a known state and the client rows are cleared, so each test sees only
  // what it causes itself.
  void SetUp() override {
    TempFolderTest::SetUp();
    SetSleepScale(0.01);
    DhcpServerConfig c;
    c.address = "10.100.1.2";
    c.autostart = 1;
    c.legacy_image = 1;
    c.dhcp_log_level = 2;
    GetDhcpServer(0).SetConfig(c);
    SetDhcpServerCount(1);
    UpdateNetbootGlobals([](NetbootGlobals& g) {
      g = NetbootGlobals();
      g.autostart = kNetbootDhcpTftp;
      g.host_name = "bench";
    });
    ClearClientRows();
  }
  // The socket openers and adapter sources set in the tests capture the test's locals by
  // reference. They are removed only after the service has been joined and the servers stopped.
  void TearDown() override {
    // The network-boot threads outlive a test unless stopped: they would write into the
    // next test's folder.
    NetbootService().RequestStop();
    NetbootService().Join(std::chrono::milliseconds(5000));
    DHCP_StopServers();
    SetDhcpSocketOpener(nullptr);
    SetAdapterSource(nullptr);
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }
  // One static adapter "bench0" with the server's address and its link up.
  static void UseBenchAdapter() {
    SetAdapterSource([](std::vector<NetAdapter>& out) {
      NetAdapter a;
      a.name = "bench0";
      a.ipv4 = "10.100.1.2";
      a.link_up = 1;
      out = {a};
      return true;
    });
  }
  // Each call rebuilds server 0's table for the given size. It reloads any switch list a test
  // wrote beforehand and scans with the current date, so the marker is set before the first
  // datagram arrives.
  void Layout(int subnet_size = 255) {
    GetDhcpServer(0).UpdateConfig([subnet_size](DhcpServerConfig& c) { c.subnet_size = subnet_size; });
    LoadSwitchList(0);
    DHCP_BuildClientTable(0);
    GetDhcpServer(0).Pool().ScanNextFree(DateNow());
  }
  // Hands `bytes` to the server and returns what it sent.
  std::vector<SentDatagram> Handle(const Bytes& bytes, DatagramSource from = {}) {
    StubPacketIo io;
    DHCP_HandleDatagram(GetDhcpServer(0), bytes.data(), bytes.size(), from, io);
    return io.Sent();
  }
  static std::vector<std::pair<int, Bytes>> Options(const SentDatagram& d) {
    return ReplyOptions(d.bytes.data(), d.bytes.size());
  }
  // Reads the message type from option 53, or gives -1 when a reply has none.
  static int Type(const SentDatagram& d) {
    Bytes t;
    return FindOption(Options(d), 53, &t) ? t[0] : -1;
  }
};

// Option 93 names architecture 7. The OFFER is broadcast to client port 68 without routing; byte 0
// is 2, marking a reply. The offered address is at offset 16 and the boot file name at offset 108.
TEST_F(DhcpServerTest, DiscoverRequestLeaseWithTheBootFile) {
  Layout();
  auto sent = Handle(MakeRequest(kDhcpDiscover, Mac(1), {{93, {0, 7}}}));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Type(sent[0]), kDhcpOffer);
  EXPECT_EQ(sent[0].address, kBroadcast);
  EXPECT_EQ(sent[0].port, 68);
  EXPECT_TRUE(sent[0].dont_route);
  EXPECT_EQ(sent[0].bytes[0], 2);
  uint32_t yiaddr;
  std::memcpy(&yiaddr, sent[0].bytes.data() + 16, 4);
  EXPECT_EQ(yiaddr, Addr("10.100.1.10"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].bytes.data() + 108)), "TFTP\\x64\\bootx64.efi");

  // The REQUEST asks for .99 through option 50 but is acknowledged with the address it already
  // holds. This ACK is not sent with dont_route.
  sent = Handle(MakeRequest(kDhcpRequest, Mac(1), {{50, {10, 100, 1, 99}}, {93, {0, 7}}}));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Type(sent[0]), kDhcpAck);
  std::memcpy(&yiaddr, sent[0].bytes.data() + 16, 4);
  EXPECT_EQ(yiaddr, Addr("10.100.1.10"));
  EXPECT_FALSE(sent[0].dont_route);

  DhcpClientEntry e;
  GetDhcpServer(0).Pool().CopyEntry(10, e);
  EXPECT_EQ(e.architecture, 7);
  auto rows = ClientRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].address_text, "10.100.1.10");
  EXPECT_EQ(rows[0].mac_text, "52:54:00:aa:00:01");
  EXPECT_EQ(rows[0].status_text, "DHCP Ack (EFI_bc)");
  // The DISCOVER line writes the MAC in lower case and the ACK line in upper case; the searches
  // depend on both.
  const std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("-> DHCPDISCOVER for 52:54:00:aa:00:01 () on 10.100.1.2"), std::string::npos);
  EXPECT_NE(log.find("DHCPACK to 52:54:00:AA:00:01 (EFI_bc) -  Use 10.100.1.10 && TFTP\\x64\\bootx64.efi"),
            std::string::npos);
}

// The request carries a relay address, so the reply goes to that relay on server port 67 instead
// of being broadcast.
TEST_F(DhcpServerTest, RelayedRequestGoesBackToTheRelay) {
  Layout();
  auto sent = Handle(MakeRequest(kDhcpDiscover, Mac(1), {}, 0, Addr("10.100.5.1")));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, Addr("10.100.5.1"));
  EXPECT_EQ(sent[0].port, 67);
  EXPECT_FALSE(sent[0].dont_route);
}

// A table of 11 leaves only index 10. A second DISCOVER gets no reply at all. A REQUEST gets a NAK
// carrying only options 53, 54 and the end mark 255, and the log names the searched range.
TEST_F(DhcpServerTest, NoFreeAddress) {
  Layout(11);  // one dynamic address
  ASSERT_EQ(Handle(MakeRequest(kDhcpDiscover, Mac(1))).size(), 1u);
  EXPECT_TRUE(Handle(MakeRequest(kDhcpDiscover, Mac(2))).empty());  // no malformed broadcast
  auto sent = Handle(MakeRequest(kDhcpRequest, Mac(2)));
  ASSERT_EQ(sent.size(), 1u);
  std::vector<int> codes;
  for (const auto& o : Options(sent[0])) codes.push_back(o.first);
  EXPECT_EQ(codes, (std::vector<int>{53, 54, 255}));
  EXPECT_EQ(Type(sent[0]), kDhcpNak);
  EXPECT_NE(ReadFile("HBserver.log").find("Could not find an open IP address from .10 to .11 (1 count)"),
            std::string::npos);
}

// Changing the op byte to 2 turns the request into a reply. MakeRequest with type -1 builds a
// datagram with no DHCP type. None of these four may draw an answer.
TEST_F(DhcpServerTest, RequestsThatGetNoAnswer) {
  Layout();
  Bytes reply = MakeRequest(kDhcpDiscover, Mac(1));
  reply[0] = 2;
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"plain BOOTP", MakeRequest(-1, Mac(1))},
      {"a reply", reply},
      {"release", MakeRequest(kDhcpRelease, Mac(1), {}, Addr("10.100.1.10"))},
      {"unknown type", MakeRequest(13, Mac(1))},
  };
  for (const Case& c : cases) EXPECT_TRUE(Handle(c.bytes).empty()) << c.name;
}

// The declined address comes from option 50, not from the client address field. A DECLINE gets no
// reply, and after the scan the next client skips .10.
TEST_F(DhcpServerTest, DeclineByOption50LocksTheAddress) {
  Layout();
  Handle(MakeRequest(kDhcpRequest, Mac(1)));
  EXPECT_TRUE(Handle(MakeRequest(kDhcpDecline, Mac(1), {{50, {10, 100, 1, 10}}})).empty());
  DhcpClientEntry e;
  GetDhcpServer(0).Pool().CopyEntry(10, e);
  EXPECT_EQ(e.declined, 1);
  GetDhcpServer(0).Pool().ScanNextFree(DateNow());
  auto sent = Handle(MakeRequest(kDhcpDiscover, Mac(2)));
  uint32_t yiaddr;
  std::memcpy(&yiaddr, sent.at(0).bytes.data() + 16, 4);
  EXPECT_EQ(yiaddr, Addr("10.100.1.11"));
}

// Each reply counts for the server that sent it; the leases are read from its table.
TEST_F(DhcpServerTest, RepliesAndLeasesAreCountedForTheirServer) {
  // Each case must move exactly one of the four counters, and by one. The others are compared with
  // the values read just before. Server 0's leases are labelled server "1". A NAK leaves the
  // single lease at 1, and the DECLINE drops it to 0.
  Layout(11);  // one dynamic address
  AddNetbootMetricFamilies();
  using Counter = metrics::Counter DhcpServerMetrics::*;
  const Counter kinds[] = {&DhcpServerMetrics::offers, &DhcpServerMetrics::acks, &DhcpServerMetrics::naks,
                           &DhcpServerMetrics::declines};
  struct Case {
    const char* name;
    Bytes request;
    Counter moved;
    const char* leases;
  } cases[] = {
      {"discover", MakeRequest(kDhcpDiscover, Mac(1)), &DhcpServerMetrics::offers, "1"},
      {"request", MakeRequest(kDhcpRequest, Mac(1)), &DhcpServerMetrics::acks, "1"},
      {"request without a free address", MakeRequest(kDhcpRequest, Mac(2)), &DhcpServerMetrics::naks, "1"},
      {"decline", MakeRequest(kDhcpDecline, Mac(1), {{50, {10, 100, 1, 10}}}), &DhcpServerMetrics::declines, "0"},
  };
  const DhcpServerMetrics& server = GetNetbootMetrics().dhcp[0];
  for (const Case& c : cases) {
    std::vector<uint64_t> before;
    for (Counter k : kinds) before.push_back((server.*k).Value());
    Handle(c.request);
    for (size_t i = 0; i < std::size(kinds); ++i) {
      EXPECT_EQ((server.*kinds[i]).Value() - before[i], kinds[i] == c.moved ? 1u : 0u) << c.name << " " << i;
    }
    EXPECT_NE(metrics::Render().find("hbserver_dhcp_leases{server=\"1\"} " + std::string(c.leases) + "\n"),
              std::string::npos)
        << c.name;
  }
}

// A server that cannot bind its port is named by the health check until it serves.
TEST_F(DhcpServerTest, AServerThatCannotBindIsNamedByTheHealthCheck) {
  // The opener fails with EACCES until `bind` is set. The status then shows "can't bind" and the
  // health check names the server. A second start opens the sockets, and the check names no
  // server.
  UseBenchAdapter();
  UpdateNetbootGlobals([](NetbootGlobals& g) { g.autostart = kNetbootDhcpOnly; });
  std::atomic<bool> bind{false};
  SetDhcpSocketOpener([&bind](const std::string&, uint32_t, uint16_t, uint16_t) {
    DhcpSocketsResult r;
    if (bind.load()) {
      r.io = std::make_unique<StubPacketIo>();
    } else {
      r.bind_error = EACCES;
    }
    return r;
  });
  auto names = [] {
    std::vector<std::string> not_running;
    CheckBootServers(not_running);
    return not_running;
  };
  DHCP_Start();
  ASSERT_TRUE(WaitUntil([] { return GetDhcpServer(0).DhcpStatus().find("can't bind") != std::string::npos; }));
  EXPECT_EQ(names(), std::vector<std::string>{"DHCP server 1"});
  bind.store(true);
  DHCP_Start();
  ASSERT_TRUE(WaitUntil([] { return GetDhcpServer(0).running.load() == 1; }));
  EXPECT_EQ(names(), std::vector<std::string>{});
}

// A switch is offered its listed address with option 67 as a single zero byte, meaning no boot
// file. Its lease in option 51 is 86,400 s, written as four big-endian bytes.
TEST_F(DhcpServerTest, SwitchAndPxeBlock) {
  WriteFile("config/server_0_switchlist.txt",
            "[SWITCHES]\nCOUNT = 1\nSWITCH_00_MAC = \"52:54:0:aa:0:9\"\nSWITCH_00_IP = \"10.100.1.3\"\n");
  Layout();
  auto sent = Handle(MakeRequest(kDhcpDiscover, Mac(9), {{93, {0, 7}}}));
  uint32_t yiaddr;
  std::memcpy(&yiaddr, sent.at(0).bytes.data() + 16, 4);
  EXPECT_EQ(yiaddr, Addr("10.100.1.3"));
  Bytes file;
  ASSERT_TRUE(FindOption(Options(sent[0]), 67, &file));
  EXPECT_EQ(file, Bytes{0});
  ASSERT_TRUE(FindOption(Options(sent[0]), 51, &file));
  EXPECT_EQ(file, (Bytes{0, 1, 0x51, 0x80}));  // 86,400 s

  // After DHCP_DisablePXE, a REQUEST that names an architecture gets an empty option 67, and the
  // fixed boot-file field starts with a zero byte.
  Handle(MakeRequest(kDhcpRequest, Mac(1)));
  ASSERT_TRUE(DHCP_DisablePXE(0, Mac(1), DateNow() + 600));
  sent = Handle(MakeRequest(kDhcpRequest, Mac(1), {{93, {0, 7}}}));
  ASSERT_TRUE(FindOption(Options(sent.at(0)), 67, &file));
  EXPECT_EQ(file, Bytes{0});
  EXPECT_EQ(sent[0].bytes[108], 0);
}

// An INFORM from a client that already has .50 is acknowledged without a lease time (51) or
// renewal time (58).
TEST_F(DhcpServerTest, InformAndBsdp) {
  Layout();
  auto sent = Handle(MakeRequest(kDhcpInform, Mac(1), {}, Addr("10.100.1.50")));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Type(sent[0]), kDhcpAck);
  EXPECT_FALSE(FindOption(Options(sent[0]), 51));
  EXPECT_FALSE(FindOption(Options(sent[0]), 58));

  // A BSDP INFORM arriving on the BSDP socket is answered on that socket, at the sender's address
  // and port 68, with a different boot file.
  DatagramSource mac_client{DhcpSocketKind::kBsdp, Addr("10.100.1.50"), 68};
  sent = Handle(MakeBsdpInform(Mac(2), {1, 1, 2, 2, 2, 1, 1}), mac_client);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].socket, DhcpSocketKind::kBsdp);
  EXPECT_EQ(sent[0].address, Addr("10.100.1.50"));
  EXPECT_EQ(sent[0].port, 68);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].bytes.data() + 108)), "TFTP\\x64\\http_ipxe.efi");
}

// A BSDP reply goes to the Mac's address, on the port it names only where a Mac would name
// one (below 1024), else on the DHCP client port: never to a port a forged request picks.
TEST_F(DhcpServerTest, BsdpReplyPort) {
  Layout();
  struct Case {
    const char* name;
    uint16_t sender_port;
    int reply_port;  // sub-option 5, -1 when absent
    uint16_t expected;
  } cases[] = {
      {"from the client port", 68, -1, 68},
      {"from another port", 5353, -1, 68},
      {"names a privileged port", 900, 900, 900},
      {"names the highest privileged port", 68, 1023, 1023},
      {"names an unprivileged port", 68, 1024, 68},
      {"names port 0", 68, 0, 68},
  };
  for (const Case& c : cases) {
    // The reply port goes into sub-option 5 as two big-endian bytes. For example, 1023 gives 0x03,
    // 0xFF. For -1 these bytes are computed but not used.
    const uint8_t high = static_cast<uint8_t>(c.reply_port >> 8), low = static_cast<uint8_t>(c.reply_port);
    const Bytes vendor = c.reply_port < 0 ? Bytes{1, 1, kBsdpList, 2, 2, 1, 1}
                                          : Bytes{1, 1, kBsdpList, 2, 2, 1, 1, 5, 2, high, low};
    auto sent = Handle(MakeBsdpInform(Mac(2), vendor), {DhcpSocketKind::kBsdp, Addr("10.100.1.50"), c.sender_port});
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].address, Addr("10.100.1.50")) << c.name;
    EXPECT_EQ(sent[0].port, c.expected) << c.name;
  }
}

// Sockets handed to the server; the test keeps the stub to talk through it.
struct SharedIo : DhcpPacketIo {
  // The server owns this object and destroys it when it stops. The stub is shared, so the test can
  // keep queueing datagrams and reading replies through the same stub in every round.
  explicit SharedIo(std::shared_ptr<StubPacketIo> s) : stub(std::move(s)) {}
  int Receive(int t, uint8_t* b, size_t c, DatagramSource& f) override { return stub->Receive(t, b, c, f); }
  int Send(DhcpSocketKind k, uint32_t a, uint16_t p, const uint8_t* b, size_t s, bool d) override {
    return stub->Send(k, a, p, b, s, d);
  }
  // Reporting a BSDP socket makes the server see both of its ports; the ready status below names
  // 67 and 4011.
  bool HasBsdp() const override { return true; }
  std::shared_ptr<StubPacketIo> stub;
};

// The adapter's link comes from `link`. The opener records the interface name and counts its
// calls. Sent() is never cleared between rounds, so round n waits for n replies in total.
TEST_F(DhcpServerTest, StartStopAndStartAgain) {
  std::atomic<int> link{1};
  SetAdapterSource([&link](std::vector<NetAdapter>& out) {
    NetAdapter a;
    a.name = "bench0";
    a.ipv4 = "10.100.1.2";
    a.link_up = link.load();
    out = {a};
    return true;
  });
  auto stub = std::make_shared<StubPacketIo>();
  std::atomic<int> opened{0};
  std::string bound_interface;
  SetDhcpSocketOpener([&](const std::string& name, uint32_t, uint16_t, uint16_t) {
    bound_interface = name;
    ++opened;
    DhcpSocketsResult r;
    r.io = std::make_unique<SharedIo>(stub);
    return r;
  });
  DhcpServer& s = GetDhcpServer(0);
  for (int round = 1; round <= 2; ++round) {
    DHCP_Start();
    ASSERT_TRUE(WaitUntil([&] { return s.running.load() == 1; })) << "round " << round;
    EXPECT_EQ(s.DhcpStatus(), "DHCP Ready on port 67 / 4011");
    EXPECT_EQ(bound_interface, "bench0");
    stub->Queue(MakeRequest(kDhcpDiscover, Mac(static_cast<uint8_t>(round))));
    ASSERT_TRUE(WaitUntil([&] { return stub->Sent().size() == static_cast<size_t>(round); })) << "round " << round;
    DHCP_StopServers();
    EXPECT_EQ(s.running.load(), 0);
    EXPECT_EQ(s.DhcpStatus(), "DHCP not running");
  }
  // One open per start shows that a stop closes the sockets and a restart opens new ones.
  EXPECT_EQ(opened.load(), 2);
  // The held addresses reached the reservations file when the server stopped.
  EXPECT_NE(ReadFile("config/server_0_unmanaged.txt").find("CLIENT_10_MAC = \"52:54:00:aa:00:01\""),
            std::string::npos);

  // Without a link the server waits, and a stop ends the wait.
  link.store(0);
  // With the link down, the start waits at "Disconnected" without calling the opener, so the count
  // stays at 2.
  DHCP_Start();
  ASSERT_TRUE(WaitUntil([&] { return s.AdapterStatus() == "Disconnected"; }));
  DHCP_StopServers();
  EXPECT_EQ(opened.load(), 2);
  EXPECT_NE(ReadFile("HBserver.log").find("10.100.1.2: DHCP_init_port(0) completed"), std::string::npos);
}

// A server thread still opening its sockets when the stop gives up waiting is kept: a new
// start waits for it instead of running a second thread for the same server beside it.
TEST_F(DhcpServerTest, ThreadThatOutlastsTheStopIsWaitedFor) {
  // The first opener call blocks until `release` is set and then fails. The stop comes while it is
  // blocked. `most_inside` records how many opener calls ever ran at once.
  UseBenchAdapter();
  std::atomic<int> calls{0}, inside{0}, most_inside{0};
  std::atomic<bool> release{false};
  SetDhcpSocketOpener([&](const std::string&, uint32_t, uint16_t, uint16_t) {
    const int now_inside = ++inside;
    most_inside.store(std::max(most_inside.load(), now_inside));
    DhcpSocketsResult r;
    if (++calls == 1) {
      while (!release.load()) Sleep(1);
      r.bind_error = EACCES;
    } else {
      r.io = std::make_unique<StubPacketIo>();
    }
    --inside;
    return r;
  });
  DHCP_Start();
  ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1; }));
  DHCP_StopServers();
  // The restart runs on its own thread because it waits for the blocked first thread. That thread
  // can end only after `release` is set below.
  std::thread restart([] { DHCP_Start(); });
  const bool waited = WaitUntil([this] {
    return ReadFile("HBserver.log").find("10.100.1.2: waiting for the previous DHCP_init_port(0) to end") !=
           std::string::npos;
  });
  release.store(true);
  restart.join();
  EXPECT_TRUE(waited);
  EXPECT_TRUE(WaitUntil([] { return GetDhcpServer(0).running.load() == 1; }));
  // Two calls, never overlapping, show that the second start waited for the first thread to end.
  EXPECT_EQ(calls.load(), 2);
  EXPECT_EQ(most_inside.load(), 1);
}

TEST_F(DhcpServerTest, LeavingAndReturningToPxeMode) {
  UseBenchAdapter();
  SetDhcpSocketOpener([](const std::string&, uint32_t, uint16_t, uint16_t) {
    DhcpSocketsResult r;
    r.io = std::make_unique<StubPacketIo>();
    return r;
  });
  // RegisterNetboot fills `parts` with the callbacks tested below. Turning autostart off also
  // stops the running server; turning it back on and starting again restores the DHCP-only
  // autostart.
  Parts parts;
  RegisterNetboot(parts);
  UpdateNetbootGlobals([](NetbootGlobals& g) { g.autostart = kNetbootDhcpOnly; });
  parts.dhcp_start();
  DhcpServer& s = GetDhcpServer(0);
  ASSERT_TRUE(WaitUntil([&] { return s.running.load() == 1; }));

  parts.dhcp_set_autostart_and_running(false);  // to Chromebook mode
  EXPECT_FALSE(parts.dhcp_autostart());
  EXPECT_EQ(s.running.load(), 0);
  EXPECT_FALSE(ServersRunning().load());

  parts.dhcp_set_autostart_and_running(true);  // back to PXE mode
  parts.dhcp_start();
  EXPECT_EQ(GetNetbootGlobals().autostart, kNetbootDhcpOnly);
  EXPECT_TRUE(WaitUntil([&] { return s.running.load() == 1; }));
}

// Each adapter either lacks the server's address or got it by DHCP. The server waits with the
// given status and does not serve, and each case is stopped before the next.
TEST_F(DhcpServerTest, AdapterModesThatDoNotServe) {
  struct Case {
    const char* name;
    const char* adapter_address;
    int dhcp_state;
    const char* status;
  } cases[] = {
      {"no adapter has the address", "10.100.9.2", kAdapterStatic, "No DHCP/TFTP"},
      {"address given by DHCP", "10.100.1.2", kAdapterDhcp, "IP address not Static"},
  };
  for (const Case& c : cases) {
    SetAdapterSource([&c](std::vector<NetAdapter>& out) {
      NetAdapter a;
      a.name = "bench0";
      a.ipv4 = c.adapter_address;
      a.dhcp_state = c.dhcp_state;
      a.link_up = 1;
      out = {a};
      return true;
    });
    DHCP_Start();
    EXPECT_TRUE(WaitUntil([&] { return GetDhcpServer(0).AdapterStatus() == c.status; })) << c.name;
    DHCP_StopServers();
  }
}

}  // namespace
