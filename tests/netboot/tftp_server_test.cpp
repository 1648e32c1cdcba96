// The dispatcher and the slots over real sockets on loopback: hand-over of requests to
// slots, and a server that sleeps when idle and stops promptly.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "platform/clock.h"
#include "support/gate.h"
#include "tftp_client.h"
#include "tftp_fixture.h"

namespace {

TEST_F(TftpServerTest, RepeatedRequestReplacesItsStalledTransfer) {
  StartServer();
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  EXPECT_EQ(RawTftpClient::Field(client.Receive()), 1);
  // The client gave up waiting and asks again: a new transfer serves it whole, and the old
  // one, refused by the client, ends.
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  std::string data;
  for (uint16_t block = 1;; ++block) {
    std::string packet = client.Receive();
    ASSERT_EQ(RawTftpClient::Field(packet), block);
    data += packet.substr(4);
    client.Ack(block);
    if (packet.size() < 516) break;
  }
  EXPECT_TRUE(data == ReadFile("TFTP/x64/sources/boot_10_x64.wim"));
  EXPECT_TRUE(WaitIdle(10000));
}

TEST_F(TftpServerTest, ARepeatedRequestLeavesTheTransferItsClientHeardFirst) {
  StartServer();
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim", {{"blksize", "1456"}});
  std::string oack = client.Receive();
  EXPECT_EQ(RawTftpClient::Opcode(oack), 6);
  // The answer was late and the client asked again, but it goes on with the first answer.
  client.Repeat("TFTP\\x64\\sources\\boot_10_x64.wim", {{"blksize", "1456"}});
  std::string data;
  client.Ack(0);
  for (uint16_t block = 1;; ++block) {
    std::string packet = client.Receive();
    ASSERT_EQ(RawTftpClient::Opcode(packet), 3) << "block " << block;
    ASSERT_EQ(RawTftpClient::Field(packet), block);
    data += packet.substr(4);
    client.Ack(block);
    if (packet.size() < 1460) break;
  }
  EXPECT_TRUE(data == ReadFile("TFTP/x64/sources/boot_10_x64.wim"));
  EXPECT_TRUE(WaitIdle(10000));  // the second transfer ends on the client's refusal
}

TEST_F(TftpServerTest, ARepeatedRequestNeverHoldsUpOtherClients) {
  Gate gate;
  std::atomic<int> reports{0};
  StartServer({}, [&](uint32_t, const std::string&) {
    if (reports++ == 0) gate.Arrive();
  });
  RawTftpClient stalled(server_->Port());
  stalled.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  EXPECT_TRUE(gate.WaitArrived());  // its transfer is held before it sends anything
  for (int i = 0; i < 4; ++i) stalled.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  RawTftpClient other(server_->Port());
  other.Request("TFTP\\x64\\pxeboot.n12");
  // A few milliseconds of work; a dispatcher that waits for the held transfers takes seconds.
  std::string answer = other.Receive(2500);
  gate.Open();
  EXPECT_EQ(RawTftpClient::Field(answer), 1) << "port 69 was held up";
  server_.reset();  // before the gate goes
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

TEST_F(TftpServerTest, IdleServerUsesNoCpuAndStopsPromptlyMidTransfer) {
  StartServer();
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  ::usleep(1000 * 1000);
  getrusage(RUSAGE_SELF, &after);
  auto us = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000LL + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  EXPECT_LT(us(after) - us(before), 5000);

  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  client.Receive();  // never acknowledged
  int64_t start = SteadyNowMs();
  server_->RequestStop();
  server_->Join(std::chrono::seconds(5));
  EXPECT_LT(SteadyNowMs() - start, 1500);
  EXPECT_EQ(server_->Status(), "TFTP not running");
}

TEST_F(TftpServerTest, JoinKeepsItsTimeLimitWhileATransferIsHeld) {
  Gate gate;
  StartServer({}, [&gate](uint32_t, const std::string&) { gate.Arrive(); });
  RawTftpClient client(server_->Port());
  client.Request("TFTP\\x64\\pxeboot.n12");
  EXPECT_TRUE(gate.WaitArrived());  // the transfer reports its start and is held there
  server_->RequestStop();
  std::optional<bool> joined =
      ResultWithin<bool>(std::chrono::seconds(5), gate, [this] { return server_->Join(std::chrono::milliseconds(200)); });
  EXPECT_TRUE(joined.has_value()) << "Join overran its time limit";
  EXPECT_FALSE(joined.value_or(true)) << "a transfer still runs";
  gate.Open();
  EXPECT_TRUE(server_->Join(std::chrono::seconds(10)));
  EXPECT_EQ(server_->Status(), "TFTP not running");
  server_.reset();
}

}  // namespace
