// The sending side of one transfer (RFC 7440): which blocks the next window holds, what an
// acknowledgement moves, and how far the transfer got. Blocks are counted past the 16-bit
// wire numbers, which roll over, so images beyond 65,535 blocks go through. Pure: no socket,
// no clock.
#pragma once

#include <cstdint>

class TftpWindow {
 public:
  // A file of `size` bytes in blocks of `block_size`, `window` blocks per round. The last
  // block is the short one, empty when the size is a multiple of the block size.
  TftpWindow(uint64_t size, uint64_t block_size, int window);

  // The blocks of the next window: from the one after the last acknowledged, at most
  // `window` of them, never past the final block.
  uint64_t First() const { return last_ack_ + 1; }
  uint64_t Last() const;
  uint64_t FinalBlock() const { return final_block_; }

  // The window First()..Last() went out; `final_length` is the payload of the final block
  // when the window held it (a file that shrank meanwhile ends early).
  void Sent(uint64_t final_length);

  enum class Ack {
    kMoved,    // the window moves to the block after the acknowledged one
    kFinal,    // the final block is acknowledged: the transfer is complete
    kIgnored,  // a duplicate, or a block outside the window: nothing is sent again
  };
  // An ACK of wire block `block` for the window last sent. Duplicates and blocks already
  // acknowledged are ignored (no resend on them: RFC 1123 4.2.3.1); an ACK inside the
  // window moves it, and the blocks after the acknowledged one count as sent again.
  Ack OnAck(uint16_t block);
  // Nothing came back for the window: it goes again, and its blocks count as sent again.
  void OnTimeout();

  // Payload bytes sent so far, as the progress counts them.
  uint64_t BytesSent() const;
  // Blocks sent again after a time-out or a rewind.
  int Resent() const { return resent_; }

 private:
  uint64_t size_;
  uint64_t block_size_;
  uint64_t window_;
  uint64_t final_block_;
  uint64_t final_length_;
  uint64_t last_ack_ = 0;
  uint64_t last_sent_ = 0;
  int resent_ = 0;
};
