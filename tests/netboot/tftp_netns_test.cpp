// The real server on a bench network of its own: DHCP hands out the loader, TFTP and HTTP
// boot serve it to real clients, and a virtual PC with the iPXE ROM boots from it.
#include <signal.h>
#include <unistd.h>

#include <random>

#include "platform/clock.h"
#include "support/temp_folder.h"
#include "tftp_netns.h"

namespace {

class BootNetworkTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    WriteFile("HBserver/config/dhcp.ini",
              "[GLOBAL_OPTIONS]\r\nServerCount       = 1 \r\nAutoStart         = 1 \r\n\r\n[DHCP_SERVER_1]\r\n"
              "Address          = \"10.100.1.1\" \r\nSubnet_Size      = 100 \r\nAutoStart        = 1 \r\n"
              "DHCP_LogLevel    = 1 \r\nTFTP_LogLevel    = 1 \r\n");
    // The loader the BIOS client is given is an iPXE script: it fetches the BCD store over
    // HTTP boot, naming itself, then the WinPE image over TFTP relative to the loader.
    WriteFile("HBserver/TFTP/x64/pxeboot.n12",
              "#!ipxe\necho hb-script-started\n"
              "imgfetch http://${next-server}/Boot/BCD?IP=${ip} && echo hb-http-ok || echo hb-http-failed\n"
              "imgfetch sources/boot.wim && echo hb-wim-ok || echo hb-wim-failed\n");
    WriteFile("HBserver/TFTP/x64/Boot/BCD.efi", "efi bcd for apple clients");
    WriteFile("HBserver/TFTP/x64/Boot/boot.sdi", Noise(3000, 4));
    WriteFile("HBserver/TFTP/x64/sources/boot_10_x64.wim", Noise(2 * 1024 * 1024, 5));
    WriteFile("HBserver/TFTP/x64/sources/big.bin", Noise(64 * 1024 * 1024, 6));
    WriteFile("HBserver/config/login.pass", "secret");
    ASSERT_TRUE(net_.Up()) << "cannot make the bench namespaces";
    server_ = net_.StartServer(folder_ + "/HBserver", folder_ + "/server.out");
    ASSERT_TRUE(WaitFor("HBserver/HBserver.log", "HTTP thread launched", 30000)) << ReadFile("HBserver/HBserver.log");
  }

  bool WaitFor(const std::string& file, const std::string& text, int64_t ms) {
    int64_t end = SteadyNowMs() + ms;
    while (SteadyNowMs() < end) {
      if (ReadFile(file).find(text) != std::string::npos) return true;
      ::usleep(100000);
    }
    return false;
  }

  static std::string Noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  }

  BootNetwork net_;
  pid_t server_ = -1;
};

TEST_F(BootNetworkTest, PeersDownloadOverTheBenchNetworkAndAreConfinedToTheTftpTree) {
  ASSERT_TRUE(net_.AddClientAddress("10.100.1.200/24"));
  struct Peer {
    const char* name;
    std::vector<std::string> (*argv)(const std::string& file);
  };
  const Peer peers[] = {
      {"curl", [](const std::string& f) {
         return std::vector<std::string>{"curl", "-s", "--max-time", "60", "-o", "out.bin", "tftp://10.100.1.1/" + f};
       }},
      {"tftp-hpa", [](const std::string& f) {
         return std::vector<std::string>{"tftp", "-m", "octet", "10.100.1.1", "-c", "get", f, "out.bin"};
       }},
      {"atftp", [](const std::string& f) {
         return std::vector<std::string>{"atftp", "--option", "blksize 1428", "--option", "windowsize 8",
                                         "-g", "-r", f, "-l", "out.bin", "10.100.1.1"};
       }},
  };
  for (const Peer& peer : peers) {
    for (const char* file : {"TFTP/x64/Boot/boot.sdi", "TFTP/x64/sources/big.bin"}) {
      std::remove("out.bin");
      EXPECT_EQ(net_.RunInClient(peer.argv(file), 90000, folder_ + "/peer.txt"), 0) << peer.name << " " << file;
      EXPECT_TRUE(ReadFile("out.bin") == ReadFile(std::string("HBserver/") + file)) << peer.name << " " << file;
    }
    for (const char* file : {"config/login.pass", "TFTP/../config/login.pass", "TFTP\\x64\\..\\..\\config\\login.pass"}) {
      std::remove("out.bin");
      net_.RunInClient(peer.argv(file), 30000, folder_ + "/peer.txt");
      EXPECT_NE(ReadFile("out.bin"), "secret") << peer.name << " " << file;
    }
  }
  std::remove("out.bin");
  EXPECT_EQ(net_.RunInClient({"curl", "-s", "-f", "--max-time", "20", "-o", "out.bin", "http://10.100.1.1/Boot/BCD.efi"},
                             30000, folder_ + "/peer.txt"),
            0);
  EXPECT_EQ(ReadFile("out.bin"), "efi bcd for apple clients");
}

TEST_F(BootNetworkTest, VirtualPcBootsTheLoaderByDhcpAndTftpAndFetchesOnByHttpAndTftp) {
  std::string console = folder_ + "/qemu.out";
  net_.SpawnInClient({"qemu-system-x86_64", "-accel", "tcg", "-m", "96", "-nographic", "-no-reboot", "-boot", "n",
                      "-netdev", "tap,id=n0,ifname=" + net_.Tap() + ",script=no,downscript=no", "-device",
                      "e1000,netdev=n0,mac=52:54:00:12:34:56"},
                     console);
  ASSERT_TRUE(WaitFor("qemu.out", "hb-wim-", 150000)) << ReadFile("qemu.out") << ReadFile("HBserver/HBserver.log");
  std::string screen = ReadFile("qemu.out");
  EXPECT_NE(screen.find("hb-script-started"), std::string::npos);
  EXPECT_NE(screen.find("hb-http-ok"), std::string::npos) << screen;
  EXPECT_NE(screen.find("hb-wim-ok"), std::string::npos) << screen;
  std::string log = ReadFile("HBserver/HBserver.log");
  EXPECT_NE(log.find("DHCPACK to 52:54:00:12:34:56"), std::string::npos) << log;
  EXPECT_NE(log.find("downloading (BIOS x64"), std::string::npos) << log;
  EXPECT_NE(log.find("PXE complete in "), std::string::npos) << log;
}

}  // namespace
