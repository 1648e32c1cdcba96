// TFTP and HTTP boot bound to a DHCP server record: progress reaches the client list and
// the entry, operator settings reach the next request, Apple clients are marked, and the
// shutdown entry stops everything before the cache goes.

#include "foundation/log.h"
#include "foundation/parts.h"
#include "netboot/client_list.h"
#include "netboot/dhcp_server.h"
#include "netboot/tftp_cache.h"
#include "netboot/tftp_register.h"
#include "platform/process.h"
#include "platform/state.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"
#include "support/wait_until.h"
#include "tftp_client.h"

namespace {

class TftpRegisterTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetLogFirstWrite();
    tftp_port_ = static_cast<uint16_t>(TestPorts(2));
    http_port_ = static_cast<uint16_t>(tftp_port_ + 1);
    WriteFile("config/hosts.ini", "[NETBOOT]\r\nTFTP_PORT = " + std::to_string(tftp_port_) +
                                      "\r\nTFTP_SLOT_PORT = 0\r\nHTTP_BOOT_PORT = " + std::to_string(http_port_) + "\r\n");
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
    RegisterTftp(parts_);
    ASSERT_EQ(TFTP_Start_Server(0), 1);
  }
  void TearDown() override {
    TFTP_StopServers();
    GetDhcpServer(0).running.store(0);
    TempFolderTest::TearDown();
  }

  std::string RowStatus(const std::string& address) {
    for (const ClientRow& row : ClientRows()) {
      if (row.address_text == address) return row.status_text;
    }
    return "<no row>";
  }
  std::string EntryProgress(const std::string& address) {
    DhcpPool& pool = GetDhcpServer(0).Pool();
    DhcpClientEntry entry;
    return pool.CopyEntry(pool.IndexOfAddressText(address), entry) ? entry.progress : "<no entry>";
  }

  uint16_t tftp_port_ = 0, http_port_ = 0;
  ScriptedConsole console_;
  Parts parts_;
};

TEST_F(TftpRegisterTest, ProgressReachesTheClientListAndTheEntry) {
  EXPECT_EQ(TftpStatus(0), "TFTP Ready on port 69");
  RawTftpClient client(tftp_port_);
  EXPECT_EQ(client.Download("TFTP\\x64\\pxeboot.n12", 512, 1), std::string(5000, 'p'));
  // Progress reaches the row and then the entry from the transfer's thread.
  const std::string finished = "TFTP\\x64\\pxeboot.n12" + std::string(16, ' ') + "   100%";
  EXPECT_TRUE(WaitUntil([&] { return RowStatus("127.0.0.1") == finished && EntryProgress("127.0.0.1") == "100%"; }))
      << RowStatus("127.0.0.1") << " / " << EntryProgress("127.0.0.1");

  RawTftpClient image(tftp_port_);
  EXPECT_EQ(image.Download("\\sources\\boot.wim", 1456, 4), std::string(300000, 'w'));
  EXPECT_TRUE(WaitUntil([&] { return RowStatus("127.0.0.1").rfind("Starting WinPE after ", 0) == 0; }))
      << RowStatus("127.0.0.1");
}

TEST_F(TftpRegisterTest, OperatorSettingsReachTheNextRequest) {
  UpdateNetbootGlobals([](NetbootGlobals& g) { g.windowsize = 8; });
  RawTftpClient client(tftp_port_);
  client.Request("TFTP\\x64\\pxeboot.n12", {{"windowsize", "4"}});
  std::string oack = client.Receive();
  EXPECT_NE(oack.find(std::string("windowsize") + '\0' + "8"), std::string::npos);
  client.Error(0, "enough");
  UpdateNetbootGlobals([](NetbootGlobals& g) { g.windowsize = 0; });
}

TEST_F(TftpRegisterTest, HttpBootMarksAppleClientsAndShutdownStopsEverything) {
  std::string url = "http://127.0.0.1:" + std::to_string(http_port_) + "/Boot/BCD?IP=127.0.0.20";
  RunProcess({"curl", "-s", "--max-time", "10", "-o", "out.bin", url}, 20000);
  EXPECT_EQ(ReadFile("out.bin"), "efi bcd");
  DhcpClientEntry entry;
  ASSERT_TRUE(GetDhcpServer(0).Pool().CopyEntry(GetDhcpServer(0).Pool().IndexOfAddressText("127.0.0.20"), entry));
  EXPECT_EQ(entry.architecture, 255);
  EXPECT_EQ(entry.changed, 1);

  parts_.release_tftp_cache();
  EXPECT_EQ(TftpStatus(0), "TFTP not running");
  EXPECT_TRUE(TftpCacheSnapshot()->records.empty());
  std::remove("out.bin");
  RunProcess({"curl", "-s", "--max-time", "5", "-o", "out.bin", url}, 20000);
  EXPECT_EQ(ReadFile("out.bin"), "");
}

}  // namespace
