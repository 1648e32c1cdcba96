// Where the bytes of a transfer come from: a cache snapshot held for the whole transfer, or a
// disk file read ahead in chunks of whole blocks. Blocks are addressed by number, so a
// rewind is a lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netboot/tftp_cache.h"

class TftpSource {
 public:
  TftpSource() = default;
  TftpSource(const TftpSource&) = delete;
  TftpSource& operator=(const TftpSource&) = delete;
  ~TftpSource();

  // Serves `bytes`, which `hold` keeps alive for as long as this source lives.
  void UseCache(std::shared_ptr<const TftpCache> hold, const std::string* bytes);
  // Serves the open file `fd` of `size` bytes; the source closes it.
  void UseFile(int fd, uint64_t size);
  uint64_t Size() const { return size_; }

  // Makes blocks `first` to `last` (1-based) readable at once: a window's packets point into
  // the read-ahead buffer together, so it is filled once for the whole window. False on a
  // read error.
  bool Load(uint64_t first, uint64_t last, size_t block_size);
  // The payload of 1-based block `n`, which Load has made readable; valid until the next
  // Load. A file that shrank under us ends where its bytes end.
  void Block(uint64_t n, size_t block_size, const uint8_t*& data, size_t& length) const;

 private:
  std::shared_ptr<const TftpCache> hold_;
  const std::string* bytes_ = nullptr;
  int fd_ = -1;
  uint64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  uint64_t chunk_offset_ = 0;
  size_t chunk_length_ = 0;
};
