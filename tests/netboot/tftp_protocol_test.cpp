// The server's side of the protocol, packet by packet, against a client played by the test
// through a stub of the slot's socket: no network.
#include <arpa/inet.h>

#include <algorithm>

#include "netboot/netboot_metrics.h"
#include "netboot/tftp_cache.h"
#include "netboot/tftp_packet.h"
#include "netboot/tftp_slot.h"
#include "netboot/tftp_transfer.h"
#include "tftp_fixture.h"
#include "tftp_stub_io.h"
#include "tftp_test_packets.h"

namespace {

std::string Z(const std::string& text) { return text + std::string(1, '\0'); }
std::string Oack(const std::string& options) { return std::string("\0\6", 2) + options; }

class TftpProtocolTest : public TftpTreeTest {
 protected:
  void SetUp() override {
    TftpTreeTest::SetUp();
    CacheFiles();
  }

  // Serves one request on the test's slot (which keeps what it learned across requests),
  // with the client played by `client`; returns the stub with what the server sent.
  std::unique_ptr<StubTransferIo> Serve(const std::string& request, StubTransferIo::Client client,
                                        TftpSettings settings = {}) {
    TftpServer server(Settings(settings), Recorder());
    auto io = std::make_unique<StubTransferIo>(std::move(client));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(40000);
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    TftpTransfer transfer(server, slot_, *io, from);
    bool waiting = transfer.Begin(reinterpret_cast<const uint8_t*>(request.data()), request.size());
    while (waiting) {
      std::optional<std::string> answer = io->Answer();
      waiting = answer ? transfer.OnDatagram(reinterpret_cast<const uint8_t*>(answer->data()), answer->size())
                       : transfer.OnTimeout();
    }
    return io;
  }

  // The block numbers of the DATA packets of one round.
  static std::vector<uint16_t> Blocks(const std::vector<std::string>& round) {
    std::vector<uint16_t> blocks;
    for (const std::string& packet : round) {
      if (TftpOpcodeOf(packet) == kTftpData) blocks.push_back(TftpFieldOf(packet));
    }
    return blocks;
  }

  TftpSlot slot_;
};

TEST_F(TftpProtocolTest, TsizeOnlyRequestThenAbortIsQuiet) {
  auto io = Serve(TftpRequestBytes("/TFTP\\x64\\pxeboot.n12", {{"tsize", "0"}}),
                  ScriptedClient({ClientError(0, "aborting after size")}));
  EXPECT_EQ(io->Sent(), std::vector<std::string>{Oack(Z("tsize") + Z("30000"))});
  EXPECT_EQ(Log().find("S 127.0.0.1"), std::string::npos) << Log();
  EXPECT_EQ(Statuses().front(), "TFTP\\x64\\pxeboot.n12                   0%");
}

TEST_F(TftpProtocolTest, WindowSettingReplacesTheClientsWindowButNotOne) {
  TftpSettings eight;
  eight.window_setting = 8;
  const std::string wim = "TFTP\\x64\\sources\\boot_10_x64.wim";
  auto io = Serve(TftpRequestBytes(wim, {{"blksize", "1456"}, {"windowsize", "4"}}), ScriptedClient({ClientAck(0)}), eight);
  ASSERT_EQ(io->Rounds().size(), 2u);
  EXPECT_EQ(io->Rounds()[0], std::vector<std::string>{Oack(Z("blksize") + Z("1456") + Z("windowsize") + Z("8"))});
  EXPECT_EQ(Blocks(io->Rounds()[1]), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  for (const std::string& data : io->Rounds()[1]) EXPECT_EQ(data.size(), 1460u);

  io = Serve(TftpRequestBytes(wim, {{"windowsize", "1"}}), ScriptedClient({ClientAck(0)}), eight);
  ASSERT_EQ(io->Rounds().size(), 2u);
  EXPECT_EQ(io->Rounds()[0], std::vector<std::string>{Oack(Z("windowsize") + Z("1"))});
  EXPECT_EQ(Blocks(io->Rounds()[1]), std::vector<uint16_t>{1});
}

TEST_F(TftpProtocolTest, DuplicateAcksAreIgnoredAndAnAckInsideTheWindowRewinds) {
  const std::string wim = "TFTP\\x64\\sources\\boot_10_x64.wim";
  // No options: DATA 1 at once. The second ACK 1 is a duplicate: nothing goes again.
  auto io = Serve(TftpRequestBytes(wim), ScriptedClient({ClientAck(1), ClientAck(1), ClientAck(2)}));
  ASSERT_EQ(io->Rounds().size(), 4u);
  EXPECT_EQ(Blocks(io->Rounds()[0]), std::vector<uint16_t>{1});
  EXPECT_EQ(Blocks(io->Rounds()[1]), std::vector<uint16_t>{2});
  EXPECT_EQ(Blocks(io->Rounds()[2]), std::vector<uint16_t>{});
  EXPECT_EQ(Blocks(io->Rounds()[3]), std::vector<uint16_t>{3});

  // Blocks 3 and 4 were lost: the window goes on from the block after the one acknowledged.
  io = Serve(TftpRequestBytes(wim, {{"windowsize", "4"}}), ScriptedClient({ClientAck(0), ClientAck(2)}));
  ASSERT_EQ(io->Rounds().size(), 3u);
  EXPECT_EQ(Blocks(io->Rounds()[1]), (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(Blocks(io->Rounds()[2]), (std::vector<uint16_t>{3, 4, 5, 6}));
}

TEST_F(TftpProtocolTest, FilesEndWithAShortBlockEvenWhenThatIsEmpty) {
  std::string data;
  auto io = Serve(TftpRequestBytes("TFTP\\x64\\two_blocks.bin"), DownloadingClient(&data));
  EXPECT_EQ(Blocks(io->Sent()), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(io->Sent().back().size(), 4u);
  EXPECT_TRUE(data == ReadFile("TFTP/x64/two_blocks.bin"));
  EXPECT_EQ(Statuses().back(), "TFTP\\x64\\two_blocks.bin" + std::string(13, ' ') + "   100%");
}

TEST_F(TftpProtocolTest, BlockNumbersRollOverBeyond65535) {
  WriteFile("TFTP/x64/rollover.bin", Noise(65536 * 8 + 300, 7));
  std::string data;
  Serve(TftpRequestBytes("TFTP\\x64\\rollover.bin", {{"blksize", "8"}, {"windowsize", "64"}}), DownloadingClient(&data));
  EXPECT_TRUE(data == ReadFile("TFTP/x64/rollover.bin"));
}

TEST_F(TftpProtocolTest, EfiClientGetsTheBcdVariantOfItsLoaderFromTheCache) {
  TftpSettings jumbo;
  jumbo.jumbo = 4;
  Serve(TftpRequestBytes("TFTP\\x64\\bootx64.efi", {{"tsize", "0"}}), ScriptedClient({ClientError(0, "size known")}), jumbo);
  std::string bcd;
  Serve(TftpRequestBytes("\\Boot\\BCD", {{"blksize", "512"}}), DownloadingClient(&bcd), jumbo);
  EXPECT_EQ(bcd, "efi bcd 4k");

  std::string wim;
  Serve(TftpRequestBytes("\\sources\\boot.wim", {{"blksize", "1456"}, {"windowsize", "8"}}), DownloadingClient(&wim), jumbo);
  EXPECT_TRUE(wim == ReadFile("TFTP/x64/sources/boot_10_x64.wim"));
  EXPECT_NE(Statuses().back().find("Starting WinPE after "), std::string::npos) << Statuses().back();
  EXPECT_NE(Log().find("PXE complete in "), std::string::npos);
}

TEST_F(TftpProtocolTest, RefusalsGetTheirErrors) {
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
    auto io = Serve(TftpRequestBytes(c.file, {}, c.opcode), ScriptedClient({}));
    ASSERT_EQ(io->Sent().size(), 1u) << c.file;
    EXPECT_EQ(TftpOpcodeOf(io->Sent()[0]), kTftpError) << c.file;
    EXPECT_EQ(TftpFieldOf(io->Sent()[0]), c.code) << c.file;
  }
  EXPECT_NE(Log().find("-> 2 || TFTP Uploads not supported"), std::string::npos);
  EXPECT_EQ(Log().find("hiberfil"), std::string::npos);  // probes leave no line below level 2
}

TEST_F(TftpProtocolTest, ASilentClientGetsItsBlockAgainThenTheTransferEnds) {
  auto io = Serve(TftpRequestBytes("TFTP\\x64\\sources\\boot_10_x64.wim"),
                  ScriptedClient({std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  // Sent, then again after each of three time-outs; the fourth ends the transfer.
  EXPECT_EQ(Blocks(io->Sent()), (std::vector<uint16_t>{1, 1, 1, 1}));
  EXPECT_NE(Log().find("-> 0 || TFTP Aborted (TFTP/x64/sources/boot_10_x64.wim)"), std::string::npos) << Log();
}

TEST_F(TftpProtocolTest, ACachedFileInTransferOutlivesARebuildAndAClear) {
  std::string original = Noise(400000, 11);
  WriteFile("TFTP/x64/bootmgr.exe", original);
  CacheFiles();
  std::string data;
  StubTransferIo::Client download = DownloadingClient(&data);
  bool swapped = false;
  Serve(TftpRequestBytes("TFTP\\x64\\bootmgr.exe"), [&](const std::vector<std::string>& sent) {
    if (!swapped) {
      swapped = true;
      WriteFile("TFTP/x64/bootmgr.exe", Noise(400000, 12));
      CacheFiles();
      TftpClearCache();
    }
    return download(sent);
  });
  EXPECT_TRUE(data == original);
}

// Bytes count once however often a block goes; a refused request fails, and a client that
// ends the transfer at the OACK (as UEFI firmware does after asking for tsize and blksize)
// only asked for the size: it neither completes nor fails.
TEST_F(TftpProtocolTest, TransfersAreCountedByHowTheyEnd) {
  const std::string wim = "TFTP\\x64\\sources\\boot_10_x64.wim";
  std::string data;
  struct Case {
    const char* name;
    std::string request;
    StubTransferIo::Client client;
    uint64_t bytes, completed, failed;
    int64_t active_while_waiting;
  } cases[] = {
      {"download", TftpRequestBytes("TFTP\\x64\\pxeboot.n12", {{"blksize", "1456"}}), DownloadingClient(&data), 30000,
       1, 0, 1},
      {"window sent again", TftpRequestBytes(wim, {{"windowsize", "4"}}), ScriptedClient({ClientAck(0), ClientAck(2)}),
       6 * 512, 0, 1, 1},
      {"silent client", TftpRequestBytes(wim), ScriptedClient({std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
       512, 0, 1, 1},
      {"missing file", TftpRequestBytes("TFTP\\x64\\missing.bin"), ScriptedClient({}), 0, 0, 1, 0},
      {"upload", TftpRequestBytes("TFTP\\x64\\upload.bin", {}, 2), ScriptedClient({}), 0, 0, 1, 0},
      {"size only", TftpRequestBytes("TFTP\\x64\\pxeboot.n12", {{"tsize", "0"}}),
       ScriptedClient({ClientError(0, "aborting after size")}), 0, 0, 0, 1},
      {"size and block size, then abort", TftpRequestBytes(wim, {{"tsize", "0"}, {"blksize", "1468"}}),
       ScriptedClient({ClientError(8, "aborting after size")}), 0, 0, 0, 1},
  };
  const TftpMetrics& m = GetNetbootMetrics().tftp;
  for (Case& c : cases) {
    const uint64_t bytes = m.sent_bytes.Value(), completed = m.completed.Value(), failed = m.failed.Value();
    int64_t active = 0;
    Serve(c.request, [&](const std::vector<std::string>& sent) {
      active = std::max(active, m.active.Value());
      return c.client(sent);
    });
    EXPECT_EQ(m.sent_bytes.Value() - bytes, c.bytes) << c.name;
    EXPECT_EQ(m.completed.Value() - completed, c.completed) << c.name;
    EXPECT_EQ(m.failed.Value() - failed, c.failed) << c.name;
    EXPECT_EQ(active, c.active_while_waiting) << c.name;
    EXPECT_EQ(m.active.Value(), 0) << c.name;
  }
  EXPECT_EQ(data.size(), 30000u);
}

}  // namespace
