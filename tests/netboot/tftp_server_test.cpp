// The dispatcher and the slots over real sockets on loopback: hand-over of requests to
// slots, and a server that sleeps when idle and stops promptly.
#include <cstdlib>
#include <set>
#include <unistd.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/fs.h"
#include "support/gate.h"
#include "tftp_client.h"
#include "tftp_fixture.h"

namespace {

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

TEST_F(TftpServerTest, ASilentClientGetsItsBlockAgainWhileAnotherDownloads) {
  StartServer();
  RawTftpClient silent(server_->Port());
  silent.Request("TFTP\\x64\\sources\\boot_10_x64.wim");
  ASSERT_EQ(RawTftpClient::Field(silent.Receive()), 1);
  RawTftpClient other(server_->Port());
  EXPECT_TRUE(other.Download("TFTP\\x64\\pxeboot.n12", 512, 1) == ReadFile("TFTP/x64/pxeboot.n12"));
  // Each acknowledgement wait that runs out sends the block again, three times; the fourth
  // ends the transfer.
  for (int i = 0; i < 3; ++i) {
    std::string again = silent.Receive();
    ASSERT_EQ(RawTftpClient::Opcode(again), 3) << "time-out " << i + 1;
    ASSERT_EQ(RawTftpClient::Field(again), 1);
  }
  EXPECT_TRUE(WaitIdle(5000));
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
