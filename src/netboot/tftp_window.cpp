/*
 * Counts blocks as 64-bit numbers and maps each 16-bit wire acknowledgement back onto the
 * unacknowledged part of the last window; Sent and OnAck move the last-sent and last-acknowledged
 * marks.
 */
#include "netboot/tftp_window.h"

#include <algorithm>

// Example: 1000 bytes in 512-byte blocks give final block 2 of 488 bytes; 1024 bytes give final
// block 3, empty.
TftpWindow::TftpWindow(uint64_t size, uint64_t block_size, int window)
    : size_(size),
      block_size_(block_size),
      window_(static_cast<uint64_t>(std::max(window, 1))),
      final_block_(size / block_size + 1),
      final_length_(size % block_size) {}

uint64_t TftpWindow::Last() const { return std::min(last_ack_ + window_, final_block_); }

void TftpWindow::Sent(uint64_t final_length) {
  last_sent_ = Last();
  if (last_sent_ == final_block_) final_length_ = final_length;
}

TftpWindow::Ack TftpWindow::OnAck(uint16_t block) {
  // The block in (last acknowledged, last sent] whose low 16 bits match.
  uint64_t behind = static_cast<uint16_t>(static_cast<uint16_t>(last_sent_) - block);
  if (behind >= last_sent_ - last_ack_) return Ack::kIgnored;
  uint64_t acked = last_sent_ - behind;
  resent_ += static_cast<int>(last_sent_ - acked);
  last_ack_ = acked;
  return acked == final_block_ ? Ack::kFinal : Ack::kMoved;
}

void TftpWindow::OnTimeout() { resent_ += static_cast<int>(last_sent_ - last_ack_); }

uint64_t TftpWindow::BytesSent() const {
  if (last_sent_ == 0) return 0;
  uint64_t done = (last_sent_ - 1) * block_size_ + (last_sent_ == final_block_ ? final_length_ : block_size_);
  return std::min(done, size_);
}
