// The network-boot panel model, the client list, and the network setup texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>

#include "foundation/log.h"
#include "netboot/adapter_scan.h"
#include "netboot/boot_config.h"
#include "netboot/client_list.h"
#include "netboot/dhcp_server.h"
#include "netboot/dhcp_service.h"
#include "netboot/dhcp_test_support.h"
#include "netboot/netboot_panel.h"
#include "netboot/network_setup.h"
#include "netboot/pool_actions.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/state.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// Each test starts from a one-server dhcp.ini with its client table built and the client list
// empty, and the console answers boxes from a script.
class PanelTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetConsole(&console_);
    WriteFile("config/dhcp.ini",
              "[GLOBAL_OPTIONS]\nServerCount = 1\nAutoStart = 1\n\n[DHCP_SERVER_1]\nAddress = \"10.100.1.2\"\n"
              "AutoStart = 1\n");
    LoadDhcpIni();
    DHCP_BuildClientTable(0);
    ClearClientRows();
  }
  void TearDown() override {
    // The network-boot threads outlive a test unless stopped: they would write into the
    // next test's folder.
    NetbootService().RequestStop();
    NetbootService().Join(std::chrono::milliseconds(5000));
    SetConsole(nullptr);
    // Hooks are reset so that a fake adapter source does not carry into the next test.
    SetAdapterSource(nullptr);
    TempFolderTest::TearDown();
  }
  ScriptedConsole console_;
  NetbootPanel panel_;
};

TEST_F(PanelTest, RangeAboveOneBlockAsksFirst) {
  // Declining the warning leaves the range as loaded, with subnet size 255.
  console_.Answer(Answer::kNo);
  EXPECT_FALSE(panel_.SetRange(0, "10.100.1.10", "10.100.2.100"));
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Unsupported Network Configuration");
  EXPECT_EQ(GetDhcpServer(0).Config().subnet_size, 255);

  console_.Answer(Answer::kYes);
  // Accepting applies the wider range to the stored config, the live pool and the ini file alike.
  EXPECT_TRUE(panel_.SetRange(0, "10.100.1.10", "10.100.2.100"));
  EXPECT_EQ(GetDhcpServer(0).Config().subnet_size, 356);
  EXPECT_EQ(GetDhcpServer(0).Pool().SubnetSize(), 356);
  EXPECT_NE(ReadFile("config/dhcp.ini").find("Subnet_Size      = 356 "), std::string::npos);
  EXPECT_NE(ReadFile("config/dhcp.ini").find("Upper            = \"10.100.2.100\" "), std::string::npos);
  EXPECT_FALSE(panel_.SetRange(0, "10.100.1.10", "10.100.0.100"));  // below the server's block
}

TEST_F(PanelTest, SettingRowsAndEdits) {
  // A gateway needs all four parts. Log level 3 and jumbo 5 are refused, while log level 2 and
  // window size 8 are taken.
  EXPECT_TRUE(panel_.SetGateway(0, "10.100.0.1"));
  EXPECT_FALSE(panel_.SetGateway(0, "10.100.0"));
  EXPECT_TRUE(panel_.SetDhcpLogLevel(0, 2));
  EXPECT_FALSE(panel_.SetDhcpLogLevel(0, 3));
  EXPECT_TRUE(panel_.SetWindowsize(8));
  EXPECT_FALSE(panel_.SetJumbo(5));
  // Rows 1, 2, 3, 8 and 9 show the range, gateway, log level, window size and jumbo setting just
  // loaded or edited.
  auto rows = panel_.SettingRows(0);
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows[0].text, "DHCP Managed Range                  N/A");
  EXPECT_EQ(rows[1].value, "10.100.1.10 -> 10.100.1.254");
  EXPECT_EQ(rows[2].value, "10.100.0.1");
  EXPECT_EQ(rows[3].value, "Detailed Information");
  EXPECT_EQ(rows[8].value, "8");
  EXPECT_EQ(rows[9].value, "Default Size");
  // Only server 0 exists, so index 5 has no rows.
  EXPECT_TRUE(panel_.SettingRows(5).empty());
  panel_.SetGlobalMode(kNetbootDhcpOnly);
  // DHCP-only mode is saved as AutoStart 2.
  EXPECT_NE(ReadFile("config/dhcp.ini").find("AutoStart         = 2 "), std::string::npos);
  EXPECT_EQ(NetbootPanel::GlobalModeName(3), "Enable TFTP only");
}

TEST_F(PanelTest, ActiveAdapterAddsAServer) {
  // The first adapter matches no configured server. The second holds server 0's address, so it is
  // shown as Active.
  SetAdapterSource([](std::vector<NetAdapter>& out) {
    NetAdapter a;
    a.name = a.description = "enp3s0";
    a.ipv4 = "10.100.3.2";
    a.link_up = 1;
    NetAdapter b;
    b.name = b.description = "Intel(R) Ethernet Connection I219-LM very long name";
    b.ipv4 = "10.100.1.2";
    out = {a, b};
    return true;
  });
  ScanNetworkAdapters();
  auto rows = panel_.AdapterRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], FormatText("%-41s %-10s %-15s %s", "enp3s0", "Static", "10.100.3.2", ""));
  // The description is too long for 41 columns, so it is cut in the middle and marked with "...".
  EXPECT_EQ(rows[1].substr(0, 42), FormatText("%-41s ", "Intel(R) Ethernet ...M very long name"));
  EXPECT_NE(rows[1].find("Active"), std::string::npos);
  // The second adapter already holds a server's address, so that address is suggested back for it.
  EXPECT_EQ(panel_.SuggestedAddress(0), "10.100.2.2");
  EXPECT_EQ(panel_.SuggestedAddress(1), "10.100.1.2");

  // The automatic IP configuration runs in the background, through the setup commands.
  std::vector<std::vector<std::string>> commands;
  // The runner is called from the background thread, hence the lock around commands.
  std::mutex mutex;
  SetSetupCommandRunner([&](const std::vector<std::string>& argv) {
    std::lock_guard<std::mutex> lock(mutex);
    commands.push_back(argv);
    SpawnResult r;
    r.started = true;
    r.exit_code = 0;
    return r;
  });
  // Servers get a StubPacketIo, so starting the new server binds no real socket.
  SetDhcpSocketOpener([](const std::string&, uint32_t, uint16_t, uint16_t) {
    DhcpSocketsResult r;
    r.io = std::make_unique<StubPacketIo>();
    return r;
  });
  SetSleepScale(0.01);
  // Choosing Active for the first adapter adds a second server on its address, with a range of .10
  // to .254 in its block, saved as [DHCP_SERVER_2].
  EXPECT_TRUE(panel_.UpdateAdapter(0, AdapterChoice::kActive, "10.100.3.2"));
  ASSERT_EQ(DhcpServerCount(), 2);
  DhcpServerConfig c = GetDhcpServer(1).Config();
  EXPECT_EQ(c.address, "10.100.3.2");
  EXPECT_EQ(c.lower, "10.100.3.10");
  EXPECT_EQ(c.upper, "10.100.3.254");
  EXPECT_EQ(c.autostart, 1);
  EXPECT_NE(ReadFile("config/dhcp.ini").find("[DHCP_SERVER_2]"), std::string::npos);
  // Servers and hooks are stopped and reset only after the background job ends, since the job
  // still uses them.
  EXPECT_TRUE(WaitUntil([&] { return !panel_.BackgroundRunning(); }));
  DHCP_StopServers();
  SetSleepScale(1);
  SetSetupCommandRunner(nullptr);
  SetDhcpSocketOpener(nullptr);
  // Without root the setup runs no commands and warns instead. As root, the second command adds
  // the /16 address and the fourth loads nft rules.
  if (::geteuid() == 0) {
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[1], (std::vector<std::string>{"ip", "addr", "add", "10.100.3.2/16", "dev", "enp3s0"}));
    EXPECT_EQ(commands[3][0], "nft");
  } else {
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(console_.Boxes().at(0).title, "Administrator warning");
  }
}

// A console that holds the background job in its status line until released, and that
// asks the panel about the job (as a page would) whenever it shows a box.
class HoldingConsole : public ScriptedConsole {
 public:
  explicit HoldingConsole(NetbootPanel& panel) : panel_(panel) {}
  // Blocks the calling thread, here the panel's background job, until release_ is set, and held_
  // tells the test it got that far.
  void SetStatus(const std::string& text) override {
    ScriptedConsole::SetStatus(text);
    held_.store(true);
    while (!release_.load()) Sleep(1);
  }
  void Notify(const std::string& title, const std::string& text) override {
    ScriptedConsole::Notify(title, text);
    // Kept beyond the box: with the panel's lock still held, it could only end afterwards.
    asked_ = std::async(std::launch::async, [this] { return panel_.BackgroundRunning(); });
    answered_while_shown_.store(asked_.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
  }
  NetbootPanel& panel_;
  std::atomic<bool> held_{false};
  std::atomic<bool> release_{false};
  std::atomic<bool> answered_while_shown_{false};
  std::future<bool> asked_;
};

// After the first call's background job is held in SetStatus, a second call must show Busy without
// holding the panel's lock. Notify checks this while the box is up.
TEST_F(PanelTest, BusyBoxIsShownWithNoLockHeld) {
  HoldingConsole console(panel_);
  console.Answer(Answer::kNo);
  panel_.PingReservedSystemsAsk();
  ASSERT_TRUE(WaitUntil([&] { return console.held_.load(); }));
  console.Answer(Answer::kNo);
  panel_.PingReservedSystemsAsk();
  // answered_while_shown_ was set during the second call, before this release.
  console.release_.store(true);
  EXPECT_TRUE(console.answered_while_shown_.load());
  ASSERT_FALSE(console.Boxes().empty());
  EXPECT_EQ(console.Boxes().back().title, "Busy");
  EXPECT_TRUE(WaitUntil([&] { return !panel_.BackgroundRunning(); }));
}

TEST_F(PanelTest, RemovedServerTakesItsFilesAlong) {
  WriteFile("config/dhcp.ini",
            "[GLOBAL_OPTIONS]\nServerCount = 3\n\n[DHCP_SERVER_1]\nAddress = \"10.100.1.2\"\n\n[DHCP_SERVER_2]\n"
            "Address = \"10.100.2.2\"\n\n[DHCP_SERVER_3]\nAddress = \"10.100.3.2\"\n");
  WriteFile("config/server_0_unmanaged.txt", "zero");
  WriteFile("config/server_1_unmanaged.txt", "one");
  WriteFile("config/server_2_unmanaged.txt", "two");
  WriteFile("config/server_2_switchlist.txt", "two switches");
  LoadDhcpIni();
  // Removing index 1 moves server 3 down to index 1 and renames its per-server files from
  // server_2_* to server_1_*, replacing the removed server's files.
  RemoveDhcpServer(1);
  EXPECT_EQ(DhcpServerCount(), 2);
  EXPECT_EQ(GetDhcpServer(1).Config().address, "10.100.3.2");
  EXPECT_EQ(ReadFile("config/server_0_unmanaged.txt"), "zero");
  EXPECT_EQ(ReadFile("config/server_1_unmanaged.txt"), "two");
  EXPECT_EQ(ReadFile("config/server_1_switchlist.txt"), "two switches");
  EXPECT_FALSE(fs::Exists("config/server_2_unmanaged.txt"));
}

TEST_F(PanelTest, ClientRowsAndTheEntryTheyDescribe) {
  const uint32_t a = Addr("10.100.1.20");
  // The status text is parsed: a TFTP path gives the file name as model and the trailing
  // percentage as progress.
  AddIPEntry(0, 20, -1, a, "10.100.1.20", "52:54:00:aa:00:01", "12:00:00", "TFTP\\x64\\boot.wim 45.5%");
  DhcpClientEntry e;
  GetDhcpServer(0).Pool().CopyEntry(20, e);
  EXPECT_EQ(e.model, "boot.wim");
  EXPECT_EQ(e.progress, "45.5%");
  // A lease row leaves what the entry shows.
  AddIPEntry(0, 20, -1, a, "10.100.1.20", "52:54:00:aa:00:01", "12:05:00", "DHCP Ack (EFI_x64)");
  GetDhcpServer(0).Pool().CopyEntry(20, e);
  EXPECT_EQ(e.model, "boot.wim");
  // A status that names no TFTP file yields its leading words as model.
  AddIPEntry(0, 21, -1, Addr("10.100.1.21"), "10.100.1.21", "52:54:00:aa:00:02", "", "Starting WinPE after 3 s");
  GetDhcpServer(0).Pool().CopyEntry(21, e);
  EXPECT_EQ(e.model, "Starting WinPE");
  AddIPEntry(0, 22, -1, Addr("10.100.1.22"), "10.100.1.22", "52:54:00:aa:00:03", "", "TFTP\\x86\\pxeboot.n12 100%");

  // Four additions give three rows, since slot 20 was written twice.
  auto rows = ClientRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].expiry_text, "12:05:00");
  auto lines = panel_.ClientLines(0);
  ASSERT_EQ(lines.size(), 1u);  // downloading pxeboot.n12 and plain leases are not shown
  EXPECT_EQ(lines[0], FormatText("%-20s %-14s %-22s %s", "52:54:00:aa:00:02", "10.100.1.21", "",
                                 "Starting WinPE after 3 s"));
  // The caption counts all rows, including those that ClientLines leaves out.
  EXPECT_EQ(panel_.ClientCaption(), "DHCP/TFTP Systems (3)");
}

TEST_F(PanelTest, ClientListIsBounded) {
  // Distinct addresses 1, 2, and so on make each call a new row, so only the cap limits the count.
  for (uint32_t i = 0; i < kMaxClientRows + 5; ++i) {
    AddIPEntry(-1, -1, -1, i + 1, "10.100.9.9", "", "", "x");
  }
  EXPECT_EQ(ClientRows().size(), kMaxClientRows);
}

TEST(NetworkSetup, AddressCommandsAndFirewall) {
  NetAdapter bench;
  bench.name = "enp3s0";
  bench.ipv4 = "10.100.1.2";
  bench.selected_for_change = 1;
  NetAdapter office;
  office.name = "eno1";
  office.dhcp_state = kAdapterDhcp;
  office.ipv4 = "0.0.0.0";
  office.selected_for_change = 1;
  NetAdapter untouched;
  untouched.name = "wlan0";
  auto commands = AddressCommands({bench, office, untouched});
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[1], (std::vector<std::string>{"ip", "addr", "add", "10.100.1.2/16", "dev", "enp3s0"}));
  EXPECT_EQ(commands[3], (std::vector<std::string>{"ip", "-4", "addr", "flush", "dev", "eno1"}));

  const std::string rules = BenchFirewallRules({"enp3s0", "enp4s0"});
  EXPECT_NE(rules.find("iifname { \"enp3s0\", \"enp4s0\" } udp dport { 67, 69, 137, 138, 4011, 42000-42099 } accept"),
            std::string::npos);
  EXPECT_NE(rules.find("tcp dport { 80, 139, 445, 12060-12099 } accept"), std::string::npos);
  // With no interfaces, no chain is written.
  EXPECT_EQ(BenchFirewallRules({}).find("chain"), std::string::npos);
  // The ruleset is one nft itself accepts.
  if (::geteuid() == 0) {
    // mkstemp makes a file so that nft --check, which needs root, can read the rules from a path.
    char path[] = "/tmp/hbnft.XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    fs::SaveFile(path, rules);
    SpawnResult r = RunProcess({"nft", "--check", "-f", path}, 10000);
    ::remove(path);
    EXPECT_EQ(r.exit_code, 0) << rules;
  }
}

TEST_F(PanelTest, FirstRunMakesTheBootFolders) {
  // With no override folder, InstallPXEConfig builds the TFTP tree under the test folder and logs
  // it.
  State().override_folder.clear();
  InstallPXEConfig();
  EXPECT_TRUE(fs::IsDirectory("TFTP/x86/sources"));
  EXPECT_TRUE(fs::IsDirectory("TFTP/x64/sources"));
  EXPECT_TRUE(fs::IsDirectory("TFTP/arm64/sources"));
  EXPECT_NE(ReadFile("HBserver.log").find("Install PXE Config!"), std::string::npos);
  WriteFile("TFTP/x64/sources/boot_10_x64.wim", "w");
  WriteFile("TFTP/x64/sources/readme.txt", "t");
  // Index 1 lists the x64 sources folder, and only .wim files count as images.
  EXPECT_EQ(panel_.ImageChoices(1), std::vector<std::string>{"boot_10_x64.wim"});
}

TEST(NetworkSetup, PortsReportShowsTheRealRanges) {
  const std::string text = NetworkPortsText();
  // The report must start exactly with this line.
  EXPECT_EQ(text.find("\nPXE-network ports referrs to the network port"), 0u);
  EXPECT_NE(text.find(FormatText("%-20s %-8s %-8s %s\n", "HB service", "IN", "TCP", "12060-12099")), std::string::npos);
  EXPECT_NE(text.find(FormatText("%-20s %-8s %-8s %s\n", "TFTP", "IN", "UDP", "42000-42099")), std::string::npos);
  EXPECT_NE(text.find("bb0a31302e3130302e312e32"), std::string::npos);
}

TEST(SetupShare, WritesTheShareOnce) {
  // mkdtemp gives a private folder, which RemoveTree deletes at the end.
  char pattern[] = "/tmp/hbshare.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  fs::CreateDirectories(dir + "/MERVO_override");
  fs::SaveFile(dir + "/smb.conf", "[global]\n   workgroup = BENCH\n");
  const std::string script = std::string(HB_SOURCE_DIR) + "/scripts/setup-share";
  // The script runs twice, and smb.conf must still end with one include line, not two.
  for (int run = 0; run < 2; ++run) {
    SpawnResult r = RunProcess({"bash", script, dir + "/MERVO_override", "--smb-conf", dir + "/smb.conf", "--no-account"},
                               10000, dir + "/out.txt");
    ASSERT_EQ(r.exit_code, 0);
  }
  std::string conf, stanza;
  fs::ReadFile(dir + "/smb.conf", conf);
  fs::ReadFile(dir + "/hbserver-share.conf", stanza);
  EXPECT_EQ(conf, "[global]\n   workgroup = BENCH\n\ninclude = " + dir + "/hbserver-share.conf\n");
  EXPECT_NE(stanza.find("[MERVO_override]\n"), std::string::npos);
  EXPECT_NE(stanza.find("   path = " + dir + "/MERVO_override\n"), std::string::npos);
  EXPECT_NE(stanza.find("   valid users = wipe\n"), std::string::npos);
  RemoveTree(dir);
}

}  // namespace
