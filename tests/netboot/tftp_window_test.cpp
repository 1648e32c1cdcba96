// The window arithmetic of a transfer: windows, acknowledgements in and out of the window,
// roll-over of the 16-bit block numbers, and the bytes the progress counts.
#include <gtest/gtest.h>

#include "netboot/tftp_window.h"

namespace {

using Ack = TftpWindow::Ack;

// Sends the next window and answers it with ACK `block`; returns what the ACK did.
Ack Round(TftpWindow& window, uint16_t block, uint64_t final_length = 0) {
  window.Sent(final_length);
  return window.OnAck(block);
}

TEST(TftpWindow, WindowsStopAtTheFinalBlockWhichIsShortOrEmpty) {
  struct Case {
    uint64_t size, block_size;
    int window;
    uint64_t final_block, first_last;
  };
  const Case cases[] = {
      {3000, 512, 4, 6, 4},  // 5 full blocks and 440 bytes
      {1024, 512, 8, 3, 3},  // a multiple of the block size ends with an empty block
      {0, 512, 4, 1, 1},
      {100, 512, 0, 1, 1},   // a window below 1 is taken as 1
  };
  for (const Case& c : cases) {
    TftpWindow window(c.size, c.block_size, c.window);
    EXPECT_EQ(window.FinalBlock(), c.final_block) << c.size;
    EXPECT_EQ(window.First(), 1u) << c.size;
    EXPECT_EQ(window.Last(), c.first_last) << c.size;
  }
}

TEST(TftpWindow, AcknowledgementsMoveTheWindowAndDuplicatesAreIgnored) {
  TftpWindow window(3000, 512, 4);
  EXPECT_EQ(Round(window, 4), Ack::kMoved);
  EXPECT_EQ(window.First(), 5u);
  EXPECT_EQ(window.Last(), 6u);
  window.Sent(440);
  EXPECT_EQ(window.OnAck(4), Ack::kIgnored);  // the duplicate of the last window's ACK
  EXPECT_EQ(window.OnAck(7), Ack::kIgnored);  // beyond what was sent
  EXPECT_EQ(window.OnAck(5), Ack::kMoved);    // inside the window: block 6 goes again
  EXPECT_EQ(window.Resent(), 1);
  EXPECT_EQ(window.First(), 6u);
  EXPECT_EQ(Round(window, 6, 440), Ack::kFinal);
  EXPECT_EQ(window.BytesSent(), 3000u);
}

TEST(TftpWindow, ATimeOutSendsTheWindowAgain) {
  TftpWindow window(100000, 1000, 8);
  window.Sent(0);
  window.OnTimeout();
  EXPECT_EQ(window.Resent(), 8);
  EXPECT_EQ(window.First(), 1u);
  EXPECT_EQ(window.Last(), 8u);
  EXPECT_EQ(window.BytesSent(), 8000u);
}

TEST(TftpWindow, BlockNumbersRollOverAndAcknowledgementsMatchTheirLow16Bits) {
  TftpWindow window(70000 * 8, 8, 64);
  uint64_t acked = 0;
  while (acked + 64 < 65536) {
    acked += 64;
    ASSERT_EQ(Round(window, static_cast<uint16_t>(acked)), Ack::kMoved);
  }
  // The window 65473..65536 wraps: its last block goes on the wire as 0.
  EXPECT_EQ(window.First(), 65473u);
  EXPECT_EQ(Round(window, 0), Ack::kMoved);
  EXPECT_EQ(window.First(), 65537u);
  EXPECT_EQ(Round(window, 64), Ack::kMoved);
  EXPECT_EQ(window.First(), 65601u);
  EXPECT_EQ(window.BytesSent(), 65600u * 8);
}

TEST(TftpWindow, AFileThatShrankEndsWhereItsBytesEnd) {
  TftpWindow window(1000, 512, 2);
  window.Sent(100);  // the final block came out shorter than the size promised
  EXPECT_EQ(window.BytesSent(), 612u);
}

}  // namespace
