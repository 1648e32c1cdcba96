// Framed receive and send over a socket pair: whole messages whatever the segmentation,
// and every way a peer can fail mid-message.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "clientlink/connection.h"
#include "clientlink/frame.h"
#include "support/temp_folder.h"

namespace {

using namespace std::string_literals;

// Each test gets a socket pair. The server side is wrapped in a Connection on slot 7, and the raw
// peer is driven directly.
class ConnectionTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    Reset();
  }
  // A fresh pair: this end as the server's connection on slot 7, the other as the peer.
  void Reset() {
    // Closes any previous peer so repeated Reset calls do not leak descriptors.
    if (peer_ >= 0) ::close(peer_);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    link_ = std::make_unique<Connection>(fds[0], 7);
    peer_ = fds[1];
  }
  void TearDown() override {
    if (peer_ >= 0) ::close(peer_);
    link_.reset();
    TempFolderTest::TearDown();
  }
  void PeerWrite(const std::string& bytes) { ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  void PeerClose() {
    ::close(peer_);
    peer_ = -1;
  }
  // Reads until n bytes arrive or the peer closes or fails, and returns what arrived.
  std::string PeerRead(size_t n) {
    std::string bytes(n, '\0');
    size_t got = 0;
    while (got < n) {
      ssize_t r = ::read(peer_, bytes.data() + got, n - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    bytes.resize(got);
    return bytes;
  }
  std::unique_ptr<Connection> link_;
  int peer_ = -1;
};

TEST_F(ConnectionTest, SpeakWritesHeaderThenPayload) {
  std::string payload(26, 'p');
  EXPECT_EQ(Speak(*link_, payload.data(), 26), 26);
  // The header is the payload length in hex, "1a" for 26, padded with spaces to six characters,
  // followed by the payload.
  EXPECT_EQ(PeerRead(32), "1a    " + payload);
  EXPECT_EQ(Speak(*link_, "", 0), 0);
  EXPECT_EQ(PeerRead(6), "0     ");
  EXPECT_EQ(SendReplyCode(*link_, 17), 3);
  // The reply code is sent as the text "17" with its NUL, a 3-byte payload.
  EXPECT_EQ(PeerRead(9), "3     17\0"s);
  EXPECT_EQ(Speak(*link_, "", kMaxPayload + 1), -1);
  EXPECT_EQ(link_->state(), 1);  // a refused length does not break the connection
}

TEST_F(ConnectionTest, LargePayloadArrivesWholeWhateverTheSegmentation) {
  std::string payload(10000, '\0');
  // The byte pattern includes NULs, so a receive that stopped at a NUL would fail the comparison.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  std::thread writer([&] {
    std::string frame = BuildFrame(payload);
    // The frame goes out in 997-byte pieces with pauses, so Listen must gather it across many
    // reads.
    for (size_t at = 0; at < frame.size(); at += 997) {
      ::write(peer_, frame.data() + at, std::min<size_t>(997, frame.size() - at));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::string got;
  EXPECT_EQ(Listen(*link_, got, 20000), 10000);
  writer.join();
  EXPECT_EQ(got, payload);
}

TEST_F(ConnectionTest, EmptyMessageIsZeroLength) {
  PeerWrite("0     ");
  std::string got = "old";
  // got starts non-empty to show that a zero-length message clears it.
  EXPECT_EQ(Listen(*link_, got, 100), 0);
  EXPECT_EQ(got, "");
  EXPECT_EQ(link_->state(), 1);
}

TEST_F(ConnectionTest, DisconnectAfterHeaderIsAFailureNotAShortMessage) {
  PeerWrite("64    " + std::string(40, 'x'));  // 100 announced, 40 sent
  PeerClose();
  std::string got;
  // A short body yields the negative of the bytes received, here -40 of 100, and breaks the
  // connection.
  EXPECT_EQ(Listen(*link_, got, 1000), -40);
  EXPECT_EQ(link_->state(), -1);
  EXPECT_NE(ReadFile("HBserver.log").find("** Listen(): data error (0)... 100 bytes expected , 40 bytes received, 60 bytes missing\n"),
            std::string::npos);
}

TEST_F(ConnectionTest, DisconnectInHeaderBreaksTheConnection) {
  PeerWrite("1a ");
  PeerClose();
  std::string got;
  EXPECT_EQ(Listen(*link_, got, 100), -1);
  EXPECT_EQ(link_->state(), -1);
  EXPECT_EQ(Speak(*link_, "x", 1), -1);
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("** Listen(): size error code: 0\n"), std::string::npos);
  EXPECT_NE(log.find("** Speak():  Socket Index : 7   error code: "), std::string::npos);
}

TEST_F(ConnectionTest, MalformedOrOversizeHeaderIsRefused) {
  // Cases: a non-hex length, a stray character inside the padding, and a length of 4095 that
  // exceeds the 100-byte capacity.
  for (const std::string& header : {std::string("zz    "), std::string("1a  x "), std::string("fff   ")}) {
    Reset();
    PeerWrite(header + std::string(64, 'd'));
    std::string got;
    EXPECT_LT(Listen(*link_, got, 100), 0) << header;
    // Even on a refused header, no more than the capacity is stored.
    EXPECT_LE(got.size(), 100u);
    EXPECT_EQ(link_->state(), -1);
  }
}

TEST_F(ConnectionTest, TextIsCutAtItsNulAndBoundedWithoutOne) {
  PeerWrite(BuildFrame("key\0rest"s));
  std::string text;
  // The return value is the full payload length, 8, while the text stops at the NUL.
  EXPECT_EQ(ListenText(*link_, text, 64), 8);
  EXPECT_EQ(text, "key");
  PeerWrite(BuildFrame(std::string(64, 'k')));  // fills the capacity, no NUL
  // A payload that fills the capacity with no NUL is kept whole.
  EXPECT_EQ(ListenText(*link_, text, 64), 64);
  EXPECT_EQ(text, std::string(64, 'k'));
  int number = 0;
  PeerWrite(BuildFrame("501\0"s));
  EXPECT_TRUE(ListenNumber(*link_, number));
  EXPECT_EQ(number, 501);
}

TEST_F(ConnectionTest, CancelWakesABlockedReceive) {
  // Cancel from another thread ends the blocked Listen, and later Speak calls are refused.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    link_->Cancel();
  });
  std::string got;
  EXPECT_LT(Listen(*link_, got, 100), 0);
  canceller.join();
  EXPECT_TRUE(link_->Cancelled());
  EXPECT_EQ(Speak(*link_, "x", 1), -1);
}

}  // namespace
