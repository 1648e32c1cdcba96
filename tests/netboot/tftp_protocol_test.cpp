// The server's side of the protocol, packet by packet, against a hand-driven client.
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <thread>

#include "netboot/tftp_cache.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "tftp_client.h"
#include "tftp_fixture.h"

namespace {

std::string Z(const std::string& text) { return text + std::string(1, '\0'); }

// The ids of this process's threads.
std::set<std::string> Threads() {
  std::set<std::string> ids;
  for (const std::string& id : fs::ListSorted("/proc/self/task")) ids.insert(id);
  return ids;
}

// Nanoseconds the threads have spent on a CPU (ended threads count nothing).
int64_t CpuNs(const std::set<std::string>& ids) {
  int64_t total = 0;
  for (const std::string& id : ids) {
    std::string text;
    if (fs::ReadFile("/proc/self/task/" + id + "/schedstat", text)) total += std::atoll(text.c_str());
  }
  return total;
}

TEST_F(TftpServerTest, TsizeOnlyRequestThenAbortIsQuietAndFreesTheSlot) {
  StartServer();
  RawTftpClient client(server_->Port());
  client.Request("/TFTP\\x64\\pxeboot.n12", {{"tsize", "0"}});
  std::string oack = client.Receive();
  EXPECT_EQ(oack, std::string("\0\6", 2) + Z("tsize") + Z("30000"));
  client.Error(0, "aborting after size");
  EXPECT_TRUE(WaitIdle());
  EXPECT_EQ(Log().find("S 127.0.0.1"), std::string::npos) << Log();
  EXPECT_EQ(Statuses().front(), "TFTP\\x64\\pxeboot.n12                   0%");
}

TEST_F(TftpServerTest, WindowSettingReplacesTheClientsWindowButNotOne) {
  TftpSettings settings;
  settings.window_setting = 8;
  StartServer(settings);
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim", {{"blksize", "1456"}, {"windowsize", "4"}});
  EXPECT_EQ(client.Receive(), std::string("\0\6", 2) + Z("blksize") + Z("1456") + Z("windowsize") + Z("8"));
  client.Ack(0);
  for (uint16_t block = 1; block <= 8; ++block) {
    std::string data = client.Receive();
    EXPECT_EQ(RawTftpClient::Opcode(data), 3);
    EXPECT_EQ(RawTftpClient::Field(data), block);
    EXPECT_EQ(data.size(), 1460u);
  }
  EXPECT_EQ(client.Receive(300), "");
  client.Error(0, "enough");

  RawTftpClient one(server_->Port());
  one.Request("TFTP\\x64\\sources\\boot_10_x64.wim", {{"windowsize", "1"}});
  EXPECT_EQ(one.Receive(), std::string("\0\6", 2) + Z("windowsize") + Z("1"));
  one.Ack(0);
  EXPECT_EQ(RawTftpClient::Field(one.Receive()), 1);
  EXPECT_EQ(one.Receive(300), "");
  one.Error(0, "enough");
}

TEST_F(TftpServerTest, DuplicateAcksAreIgnoredAndAnAckInsideTheWindowRewinds) {
  StartServer();
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  EXPECT_EQ(RawTftpClient::Field(client.Receive()), 1);  // no options: DATA 1 at once
  client.Ack(1);
  EXPECT_EQ(RawTftpClient::Field(client.Receive()), 2);
  client.Ack(1);  // duplicate: nothing is sent again
  EXPECT_EQ(client.Receive(400), "");
  client.Ack(2);
  EXPECT_EQ(RawTftpClient::Field(client.Receive()), 3);
  client.Error(0, "enough");
  ASSERT_TRUE(WaitIdle());

  RawTftpClient windowed(server_->Port());
  windowed.Request("TFTP\\x64\\sources\\boot_10_x64.wim", {{"windowsize", "4"}});
  windowed.Receive();
  windowed.Ack(0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(RawTftpClient::Field(windowed.Receive()), i);
  windowed.Ack(2);  // blocks 3 and 4 were lost
  for (int i = 3; i <= 6; ++i) EXPECT_EQ(RawTftpClient::Field(windowed.Receive()), i);
  windowed.Error(0, "enough");
}

TEST_F(TftpServerTest, FilesEndWithAShortBlockEvenWhenThatIsEmpty) {
  StartServer();
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\two_blocks.bin");
  std::string data;
  for (uint16_t block = 1; block <= 3; ++block) {
    std::string packet = client.Receive();
    ASSERT_EQ(RawTftpClient::Field(packet), block);
    data += packet.substr(4);
    client.Ack(block);
  }
  EXPECT_TRUE(data == ReadFile("TFTP/x64/two_blocks.bin"));
  EXPECT_EQ(client.Receive(300), "");
  EXPECT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses().back(), "TFTP\\x64\\two_blocks.bin" + std::string(13, ' ') + "   100%");
}

TEST_F(TftpServerTest, BlockNumbersRollOverBeyond65535) {
  WriteFile("TFTP/x64/rollover.bin", Noise(65536 * 8 + 300, 7));
  StartServer();
  RawTftpClient client(server_->Port());
  EXPECT_TRUE(client.Download("TFTP\\x64\\rollover.bin", 8, 64) == ReadFile("TFTP/x64/rollover.bin"));
}

TEST_F(TftpServerTest, EfiClientGetsTheBcdVariantOfItsLoaderFromTheCache) {
  TftpSettings settings;
  settings.jumbo = 4;
  StartServer(settings);
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\bootx64.efi", {{"tsize", "0"}});
  client.Receive();
  client.Error(0, "size known");
  ASSERT_TRUE(WaitIdle());
  RawTftpClient bcd(server_->Port());
  EXPECT_EQ(bcd.Download("\\Boot\\BCD", 512, 1), "efi bcd 4k");

  RawTftpClient image(server_->Port());
  std::string wim = image.Download("\\sources\\boot.wim", 1456, 8);
  EXPECT_EQ(wim.size(), ReadFile("TFTP/x64/sources/boot_10_x64.wim").size()) << Log();
  EXPECT_TRUE(wim == ReadFile("TFTP/x64/sources/boot_10_x64.wim"));
  ASSERT_TRUE(WaitIdle());
  EXPECT_NE(Statuses().back().find("Starting WinPE after "), std::string::npos) << Statuses().back();
  EXPECT_NE(Log().find("PXE complete in "), std::string::npos);
}

TEST_F(TftpServerTest, RefusalsGetTheirErrors) {
  StartServer();
  struct Case {
    std::string file;
    uint16_t opcode, code;
  };
  const Case cases[] = {
      {"TFTP\\x64\\missing.bin", 1, 1},
      {"\\Boot\\x.p7b", 1, 1},
      {"hiberfil.sys", 1, 1},
      {"TFTP\\x64\\upload.bin", 2, 2},
      {std::string(260, 'a'), 1, 4},
      {"", 1, 4},
      {"../config/login.pass", 1, 2},
      {"config\\login.pass", 1, 2},
      {"TFTP\\..\\config\\login.pass", 1, 2},
      {"TFTP/x64/../../config/login.pass", 1, 2},
      {"/etc/passwd", 1, 2},
      {"C:\\TFTP\\x64\\pxeboot.n12", 1, 2},
      {"\\Boot\\Resources\\bootres.dll", 1, 2},
  };
  for (const Case& c : cases) {
    RawTftpClient client(server_->Port());
    client.Request(c.file, {}, c.opcode);
    std::string reply = client.Receive();
    EXPECT_EQ(RawTftpClient::Opcode(reply), 5) << c.file;
    EXPECT_EQ(RawTftpClient::Field(reply), c.code) << c.file;
  }
  EXPECT_NE(Log().find("-> 2 || TFTP Uploads not supported"), std::string::npos);
  EXPECT_EQ(Log().find("hiberfil"), std::string::npos);  // probes leave no line below level 2
}

TEST_F(TftpServerTest, RepeatedRequestReplacesItsStalledTransfer) {
  StartServer();
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  EXPECT_EQ(RawTftpClient::Field(client.Receive()), 1);
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim");  // the client gave up waiting and asks again
  std::string first = client.Receive();
  // The old transfer may resend block 1 once before it ends; the new one answers with block 1.
  while (RawTftpClient::Field(first) == 1 && !first.empty()) {
    client.Ack(1);
    std::string next = client.Receive();
    if (RawTftpClient::Field(next) == 2) break;
    first = next;
  }
  EXPECT_LE(server_->Busy(), 1);
}

TEST_F(TftpServerTest, ASilentClientGetsItsBlockAgainThenTheTransferEnds) {
  StartServer();
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  int copies = 0;
  for (std::string data = client.Receive(); !data.empty(); data = client.Receive(1600)) {
    EXPECT_EQ(RawTftpClient::Field(data), 1);
    ++copies;
  }
  EXPECT_EQ(copies, 4);  // sent, then again after each of three time-outs
  EXPECT_TRUE(WaitIdle());
  EXPECT_NE(Log().find("-> 0 || TFTP Aborted (TFTP/x64/sources/boot_10_x64.wim)"), std::string::npos) << Log();
}

TEST_F(TftpServerTest, ASecondDownloadOfTheSameClientNeverDisturbsTheRunningOne) {
  StartServer();
  RawTftpClient first(server_->Port());
  first.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  std::string data = first.Receive();
  ASSERT_EQ(RawTftpClient::Field(data), 1);
  std::string received = data.substr(4);
  RawTftpClient second(server_->Port());  // same address, another port
  EXPECT_TRUE(second.Download("TFTP\\x64\\pxeboot.n12", 512, 1) == ReadFile("TFTP/x64/pxeboot.n12"));
  for (uint16_t block = 1;; ++block) {
    first.Ack(block);
    data = first.Receive();
    ASSERT_EQ(RawTftpClient::Field(data), static_cast<uint16_t>(block + 1));
    received += data.substr(4);
    if (data.size() < 516) break;
  }
  first.Ack(static_cast<uint16_t>(RawTftpClient::Field(data)));
  EXPECT_TRUE(received == ReadFile("TFTP/x64/sources/boot_10_x64.wim"));
}

TEST_F(TftpServerTest, ACachedFileInTransferOutlivesARebuildAndAClear) {
  std::string original = Noise(400000, 11);
  WriteFile("TFTP/x64/bootmgr.exe", original);
  StartServer();
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\bootmgr.exe");
  std::string data = client.Receive();
  ASSERT_EQ(RawTftpClient::Field(data), 1);
  std::string received = data.substr(4);
  WriteFile("TFTP/x64/bootmgr.exe", Noise(400000, 12));
  TFTP_CacheFiles(folder_, TftpImages{});
  TftpClearCache();
  for (uint16_t block = 1;; ++block) {
    client.Ack(block);
    data = client.Receive();
    ASSERT_EQ(RawTftpClient::Field(data), static_cast<uint16_t>(block + 1));
    received += data.substr(4);
    if (data.size() < 516) break;
  }
  client.Ack(static_cast<uint16_t>(RawTftpClient::Field(data)));
  EXPECT_TRUE(received == original);
}

TEST_F(TftpServerTest, IdleServerUsesNoCpuAndStopsPromptlyMidTransfer) {
  std::set<std::string> before = Threads();
  StartServer();
  std::set<std::string> server;
  for (const std::string& id : Threads()) {
    if (!before.count(id)) server.insert(id);
  }
  ASSERT_FALSE(server.empty());
  int64_t cpu = CpuNs(server);
  int64_t since = SteadyNowMs();
  ::usleep(1000 * 1000);
  int64_t spent = CpuNs(server) - cpu;
  int64_t elapsed = SteadyNowMs() - since;
  // Threads that sleep in poll() use next to nothing; one that spins takes its share of a
  // core even on a loaded machine, far above 2% of the time.
  EXPECT_LT(spent, elapsed * 1000000 / 50) << spent << " ns of CPU in " << elapsed << " ms";

  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  client.Receive();  // never acknowledged
  int64_t start = SteadyNowMs();
  server_->RequestStop();
  server_->Join(std::chrono::seconds(5));
  EXPECT_LT(SteadyNowMs() - start, 1500);
  EXPECT_EQ(server_->Status(), "TFTP not running");
}

}  // namespace
