/*
 * Serves a transfer's bytes by 1-based block number, either from a cached string or from an open
 * file. UseCache or UseFile picks the backing once; a file source must then have Load called for a
 * block range before Block reads from it. Load fills one buffer starting at the first block's
 * offset, and Block returns pointers into that buffer, so those pointers go stale at the next
 * Load. A cache source skips loading and points straight into the shared string.
 */
#include "netboot/tftp_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Disk files are read ahead in chunks of whole blocks of about this size.
constexpr size_t kReadAhead = 256 * 1024;

}  // namespace

TftpSource::~TftpSource() {
  if (fd_ >= 0) ::close(fd_);
}

void TftpSource::UseCache(std::shared_ptr<const TftpCache> hold, const std::string* bytes) {
  hold_ = std::move(hold);
  bytes_ = bytes;
  size_ = bytes->size();
}

void TftpSource::UseFile(int fd, uint64_t size) {
  fd_ = fd;
  size_ = size;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool TftpSource::Load(uint64_t first, uint64_t last, size_t block_size) {
  if (bytes_ != nullptr) return true;
  // Byte offset of block `first`: with first 3 and block size 512 it is 1024.
  uint64_t offset = (first - 1) * block_size;
  uint64_t end = std::min<uint64_t>(last * block_size, size_);
  // Nothing is read when the range starts past the end or already lies inside the buffered chunk.
  if (offset >= size_ || (offset >= chunk_offset_ && end <= chunk_offset_ + chunk_length_)) return true;
  // The chunk is whole blocks, at least the window's worth: block size 1432 gives 262144 / 1432 =
  // 183 blocks, 262056 bytes.
  size_t chunk = std::max<size_t>(std::max(kReadAhead / block_size, size_t{1}), last - first + 1) * block_size;
  buffer_.resize(chunk);
  size_t got = 0;
  while (got < chunk) {
    ssize_t r = ::pread(fd_, buffer_.data() + got, chunk - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    // End of file leaves a short chunk; chunk_length_ keeps the count actually read.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  chunk_offset_ = offset;
  chunk_length_ = got;
  return true;
}

void TftpSource::Block(uint64_t n, size_t block_size, const uint8_t*& data, size_t& length) const {
  // Clamping to size_ makes a block past the end come out with length 0 instead of underflowing
  // size_ - offset.
  uint64_t offset = std::min<uint64_t>((n - 1) * block_size, size_);
  length = static_cast<size_t>(std::min<uint64_t>(block_size, size_ - offset));
  if (bytes_ != nullptr) {
    data = reinterpret_cast<const uint8_t*>(bytes_->data()) + offset;
    return;
  }
  // A block outside the buffered chunk is reported as empty.
  if (offset < chunk_offset_ || offset >= chunk_offset_ + chunk_length_) {
    length = 0;
    data = buffer_.data();
    return;
  }
  data = buffer_.data() + (offset - chunk_offset_);
  // Trimmed to the bytes read, so a file that shrank yields a short block.
  length = static_cast<size_t>(std::min<uint64_t>(length, chunk_offset_ + chunk_length_ - offset));
}
