// Serving one request on a slot: answering the read request, then sending windows of DATA
// and reading acknowledgements (RFC 7440), with blocks counted past the 16-bit wire numbers
// so images beyond 65,535 blocks roll over.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "netboot/tftp_cache.h"
#include "netboot/tftp_server.h"
#include "netboot/tftp_slot.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

constexpr int kMaxTimeouts = 3;
constexpr int kRoundsPerReport = 400;
constexpr size_t kPathCapacity = 260;
// Disk files are read ahead in chunks of whole blocks of about this size.
constexpr size_t kReadAhead = 256 * 1024;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Ip(uint32_t ip) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{ip};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// Where the bytes of a transfer come from: a cache snapshot held for the whole transfer, or a
// disk file read ahead in chunks. Blocks are addressed by number, so a rewind is a lookup.
class Source {
 public:
  void UseCache(std::shared_ptr<const TftpCache> hold, const std::string* bytes) {
    hold_ = std::move(hold);
    bytes_ = bytes;
    size_ = bytes->size();
  }
  void UseFile(int fd, uint64_t size) {
    fd_ = fd;
    size_ = size;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  ~Source() {
    if (fd_ >= 0) ::close(fd_);
  }
  uint64_t Size() const { return size_; }

  // Makes blocks `first` to `last` (1-based) readable at once: a window's packets point into
  // the read-ahead buffer together, so it is filled once for the whole window.
  bool Load(uint64_t first, uint64_t last, size_t block_size) {
    if (bytes_ != nullptr) return true;
    uint64_t offset = (first - 1) * block_size;
    uint64_t end = std::min<uint64_t>(last * block_size, size_);
    if (offset >= size_ || (offset >= chunk_offset_ && end <= chunk_offset_ + chunk_length_)) return true;
    size_t chunk = std::max<size_t>(std::max(kReadAhead / block_size, size_t{1}), last - first + 1) * block_size;
    buffer_.resize(chunk);
    size_t got = 0;
    while (got < chunk) {
      ssize_t r = ::pread(fd_, buffer_.data() + got, chunk - got, static_cast<off_t>(offset + got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return false;
      if (r == 0) break;
      got += static_cast<size_t>(r);
    }
    chunk_offset_ = offset;
    chunk_length_ = got;
    return true;
  }

  // The payload of 1-based block `n`, which Load has made readable. A file that shrank under
  // us ends where its bytes end.
  void Block(uint64_t n, size_t block_size, const uint8_t*& data, size_t& length) {
    uint64_t offset = std::min<uint64_t>((n - 1) * block_size, size_);
    length = static_cast<size_t>(std::min<uint64_t>(block_size, size_ - offset));
    if (bytes_ != nullptr) {
      data = reinterpret_cast<const uint8_t*>(bytes_->data()) + offset;
      return;
    }
    if (offset < chunk_offset_ || offset >= chunk_offset_ + chunk_length_) {
      length = 0;
      data = buffer_.data();
      return;
    }
    data = buffer_.data() + (offset - chunk_offset_);
    length = static_cast<size_t>(std::min<uint64_t>(length, chunk_offset_ + chunk_length_ - offset));
  }

 private:
  std::shared_ptr<const TftpCache> hold_;
  const std::string* bytes_ = nullptr;
  int fd_ = -1;
  uint64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  uint64_t chunk_offset_ = 0;
  size_t chunk_length_ = 0;
};

class Transfer {
 public:
  Transfer(TftpServer& server, TftpSlot& slot, const sockaddr_in& client)
      : server_(server), slot_(slot), client_(client), view_(server.Snapshot()) {}

  void Serve(const uint8_t* request, size_t length);

 private:
  enum AckResult { kAckAll = 1, kAckFinal = -100, kAckTimeout = -1, kAckExpectedAbort = -5, kAckError = -10 };

  bool AnswerRequest(const TftpRequest& request);
  bool FindSource();
  AckResult WaitAck();
  bool SendOack();
  bool SendFile();
  bool SendWindow();
  size_t SegmentRun(size_t from, size_t count) const;
  int SendSegmented(size_t from, size_t run);
  void SendError(uint16_t code, const std::string& message, bool send, int level);
  void LogLine(uint16_t code, const std::string& message);
  void Progress(bool final);
  void Complete();
  bool Send(const std::string& packet);

  TftpServer& server_;
  TftpSlot& slot_;
  sockaddr_in client_;
  TftpSettings view_;
  uint32_t ip_ = client_.sin_addr.s_addr;

  std::string path_;  // requested file after mapping
  TftpLoader loader_;
  Source source_;
  TftpNegotiated options_;
  bool expecting_abort_ = false;
  uint64_t block_size_ = kTftpDefaultBlockSize;
  // Blocks are counted past the 16-bit wire number, which rolls over.
  uint64_t final_block_ = 1;  // the short (last) block
  uint64_t last_ack_ = 0;
  uint64_t last_sent_ = 0;
  uint64_t last_block_length_ = 0;
  int timeouts_ = 0;
  int resent_ = 0;
  // Per-window send state, sized once for the negotiated window.
  std::vector<uint8_t> headers_;
  std::vector<iovec> iov_;
  std::vector<mmsghdr> messages_;
  bool segmented_ = true;  // until the path refuses UDP segmentation
  int64_t sent_at_ = 0;    // steady ms of the last send, where the ACK wait starts
};

bool Transfer::Send(const std::string& packet) {
  return ::send(slot_.fd, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
}

void Transfer::LogLine(uint16_t code, const std::string& message) {
  int level = view_.log_level;
  if (level < 2) {
    if (Contains(message, "Unexpected Opcode")) return;
    if (Contains(message, "File not found")) {
      for (const char* quiet : {".p7b", ".pol", ".stl", "boot.ini", "hiberfil.sys", "bootmgr.EXE.MUI"}) {
        if (Contains(path_, quiet)) return;
      }
    }
  }
  if (level >= 1 && expecting_abort_ && Contains(message, "TFTP Aborted")) return;
  std::string shown;
  if (Contains(message, "File not found") || Contains(message, "TFTP Aborted")) {
    shown = path_;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    shown = "(" + shown + ")";
  }
  WriteLogF(0, "S %s:%d  C %s:%d -> %d || %s %s\n\n", view_.address.c_str(), slot_.port, Ip(ip_).c_str(),
            ntohs(client_.sin_port), code, message.c_str(), shown.c_str());
}

void Transfer::SendError(uint16_t code, const std::string& message, bool send, int level) {
  if (send) Send(TftpBuildError(code, message));
  if (view_.log_level >= level) LogLine(code, message);
}

void Transfer::Progress(bool final) {
  uint64_t done = last_sent_ == 0 ? 0 : (last_sent_ - 1) * block_size_ + (last_sent_ == final_block_ ? last_block_length_ : block_size_);
  server_.Report(ip_, TftpProgressText(path_, std::min(done, source_.Size()), source_.Size(), final));
}

bool Transfer::FindSource() {
  std::shared_ptr<const TftpCache> cache = TftpCacheSnapshot();
  const TftpCacheRecord* record = cache->FindByName(TftpFileName(path_), loader_.architecture);
  if (record != nullptr) {
    const std::string* bytes = record->data.get();
    source_.UseCache(std::move(cache), bytes);
    if (view_.log_level >= 2) WriteLogF(0, "TFTP_GetFilePointers returns type %d, %p\n", 2, static_cast<const void*>(bytes->data()));
    return true;
  }
  std::string rest;
  TftpUnderRoot(path_, rest);
  std::optional<std::string> disk = fs::ResolveUnder(fs::Resolve(view_.root + "/TFTP"), rest);
  int fd = disk ? ::open(disk->c_str(), O_RDONLY | O_CLOEXEC) : -1;
  struct stat info{};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    SendError(kTftpErrNotFound, "File not found", true, 0);
    server_.Report(ip_, TftpNotFoundText(path_));
    return false;
  }
  source_.UseFile(fd, static_cast<uint64_t>(info.st_size));
  if (view_.log_level >= 2) WriteLogF(0, "TFTP_GetFilePointers returns type %d, %p\n", 1, static_cast<void*>(nullptr));
  return true;
}

bool Transfer::AnswerRequest(const TftpRequest& request) {
  std::string path = TftpRequestPath(request.file);
  if (path.empty()) {
    SendError(kTftpErrIllegal, "Filename missing", true, 0);
    return false;
  }
  if (path.size() >= kPathCapacity) {
    SendError(kTftpErrIllegal, "Filename too large", true, 0);
    return false;
  }
  path_ = path;
  for (const char* probe : {".p7b", ".pol", "boot.ini", "hiberfil.sys", "bootmgr.EXE.MUI"}) {
    if (Contains(path, probe)) {
      SendError(kTftpErrNotFound, "File not found", true, 0);
      return false;
    }
  }
  options_ = TftpNegotiate(request.options, view_.window_setting);
  block_size_ = static_cast<uint64_t>(options_.block_size);
  bool loader = TftpIsLoader(path);
  {
    std::lock_guard<std::mutex> lock(slot_.mutex);
    loader_ = loader ? TftpLearnLoader(path) : slot_.loader;
  }
  if (!loader) {
    bool bad_wim = false;
    path_ = TFTP_MapPath(path, loader_, view_.jumbo, view_.images, &bad_wim);
    if (bad_wim) WriteLog("Bad path for boot.wim\n", 0);
  }
  if (path_.size() >= kPathCapacity) {
    SendError(kTftpErrIllegal, "Filename too large", true, 0);
    return false;
  }
  std::string rest;
  if (!TftpUnderRoot(path_, rest) || !fs::ResolveUnder(fs::Resolve(view_.root + "/TFTP"), rest)) {
    SendError(kTftpErrAccess, "Access violation", true, 0);
    return false;
  }
  if (loader) {
    // Only a loader path inside the tree teaches the slot where this client's boot files live.
    std::lock_guard<std::mutex> lock(slot_.mutex);
    slot_.loader = loader_;
    slot_.start_time = DateNow();
    if (view_.log_level >= 2) WriteLogF(0, "architecture %d\n", loader_.architecture);
  }
  std::string lower = Lower(path_);
  if ((options_.blksize && view_.log_level == 2) ||
      (view_.log_level == 1 && (Contains(lower, ".wim") || Contains(lower, ".n12") || Contains(lower, ".efi")))) {
    const char* arch = loader_.architecture == 6 ? " x86" : loader_.architecture == 9 ? " x64"
                       : loader_.architecture == 11                                 ? " arm64"
                                                                                    : "";
    std::string kind = FormatText("%s%s, window %d, blocksz %d", loader_.efi ? "EFI" : "BIOS", arch, options_.window,
                                  options_.block_size);
    WriteLogF(0, "%s downloading (%s) = %s\n", Ip(ip_).c_str(), kind.c_str(), path_.c_str());
  }
  if (!FindSource()) return false;
  final_block_ = source_.Size() / block_size_ + 1;
  last_block_length_ = source_.Size() % block_size_;
  server_.Report(ip_, TftpStartText(path_));
  headers_.assign(static_cast<size_t>(options_.window) * 4, 0);
  iov_.resize(static_cast<size_t>(options_.window) * 2);
  messages_.resize(static_cast<size_t>(options_.window));
  return true;
}

// Waits for the acknowledgement of the window just sent. Duplicates and acknowledgements of
// blocks already acknowledged are ignored (no resend on them: RFC 1123 4.2.3.1); one inside
// the window moves the window to the block after it.
Transfer::AckResult Transfer::WaitAck() {
  int64_t deadline = sent_at_ + kTftpAckWaitMs;
  uint8_t packet[kTftpMaxRequest];
  // The usual case costs one call: the slot socket's receive time-out is the ACK wait, so a
  // plain blocking read either gets the acknowledgement or times out. Only after a datagram
  // that moves nothing does the rest of the wait go through poll().
  bool first = true;
  for (;;) {
    if (slot_.abort.load() || server_.Stopping()) return kAckError;
    ssize_t n = -1;
    if (first) {
      first = false;
      n = ::recv(slot_.fd, packet, sizeof packet, 0);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        ++timeouts_;
        return kAckTimeout;
      }
    } else {
      int64_t left = deadline - SteadyNowMs();
      if (left <= 0) {
        ++timeouts_;
        return kAckTimeout;
      }
      n = ::recv(slot_.fd, packet, sizeof packet, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd fds[2] = {{slot_.fd, POLLIN, 0}, {slot_.wake_fd, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
          WriteLog("Select error\n", 0);
          ++timeouts_;
          return kAckTimeout;
        }
        if (fds[1].revents & POLLIN) {
          uint64_t count;
          ssize_t ignored = ::read(slot_.wake_fd, &count, sizeof count);
          (void)ignored;
        }
        continue;
      }
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      WriteLogF(0, "Ack Net Error block %llu... %d, WSA error %d\n", static_cast<unsigned long long>(last_sent_),
                static_cast<int>(n), errno);
      // The client's port is gone (ICMP unreachable): nobody will acknowledge.
      if (errno == ECONNREFUSED) return kAckError;
      continue;
    }
    TftpReply reply = TftpParseReply(packet, static_cast<size_t>(n));
    if (!reply.valid) continue;
    if (reply.opcode == kTftpError) {
      if (expecting_abort_) {
        if (view_.log_level >= 1) WriteLogF(0, "Expected abort... %d %s\n", reply.field, reply.message.c_str());
        return kAckExpectedAbort;
      }
      WriteLogF(0, "Ack Client Error block %llu... %d %s\n", static_cast<unsigned long long>(last_sent_), reply.field,
                reply.message.c_str());
      return kAckError;
    }
    if (reply.opcode != kTftpAck) {
      SendError(kTftpErrIllegal,
                FormatText("Ack block %llu... Unexpected Opcode %d\n", static_cast<unsigned long long>(last_sent_), reply.opcode),
                true, 2);
      return kAckError;
    }
    if (last_sent_ == last_ack_) {
      // Only the OACK is out: ACK 0 answers it.
      if (reply.field != 0) continue;
      timeouts_ = 0;
      return kAckAll;
    }
    // The 32-bit block in (last acknowledged, last sent] whose low 16 bits match.
    uint64_t behind = static_cast<uint16_t>(static_cast<uint16_t>(last_sent_) - reply.field);
    if (behind >= last_sent_ - last_ack_) continue;
    uint64_t acked = last_sent_ - behind;
    timeouts_ = 0;
    if (acked < last_sent_) resent_ += static_cast<int>(last_sent_ - acked);
    last_ack_ = acked;
    if (acked == final_block_) return kAckFinal;
    return kAckAll;
  }
}

// How many blocks from `from` on go out as one segmented datagram: every one but the last
// must be a full block, and the kernel takes at most 64 segments and 64 KiB at once.
size_t Transfer::SegmentRun(size_t from, size_t count) const {
  constexpr size_t kMaxSegments = 64;
  constexpr size_t kMaxBytes = 65000;
  size_t segment = static_cast<size_t>(block_size_) + 4;
  size_t limit = std::min({count - from, kMaxSegments, kMaxBytes / segment});
  size_t run = 0;
  while (run < limit) {
    ++run;
    if (iov_[(from + run - 1) * 2 + 1].iov_len != block_size_) break;
  }
  return run;
}

// Sends blocks [from, from + run) as one datagram the kernel cuts into DATA packets (UDP GSO):
// one pass through the stack for the window. 1 sent, 0 when this path cannot segment
// (oversized blocks, no checksum offload), -1 on a send error.
int Transfer::SendSegmented(size_t from, size_t run) {
  uint16_t segment = static_cast<uint16_t>(block_size_ + 4);
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof segment)] = {};
  msghdr message{};
  message.msg_iov = &iov_[from * 2];
  message.msg_iovlen = run * 2;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* option = CMSG_FIRSTHDR(&message);
  option->cmsg_level = SOL_UDP;
  option->cmsg_type = UDP_SEGMENT;
  option->cmsg_len = CMSG_LEN(sizeof segment);
  std::memcpy(CMSG_DATA(option), &segment, sizeof segment);
  for (;;) {
    if (::sendmsg(slot_.fd, &message, MSG_NOSIGNAL) >= 0) return 1;
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EIO || errno == EMSGSIZE || errno == ENOPROTOOPT || errno == EOPNOTSUPP) return 0;
    return -1;
  }
}

bool Transfer::SendWindow() {
  uint64_t first = last_ack_ + 1;
  uint64_t last = std::min(last_ack_ + static_cast<uint64_t>(options_.window), final_block_);
  size_t count = static_cast<size_t>(last - first + 1);
  if (!source_.Load(first, last, block_size_)) {
    WriteLog("File Read Error\n", 0);
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    uint64_t block = first + i;
    const uint8_t* data = nullptr;
    size_t length = 0;
    source_.Block(block, block_size_, data, length);
    if (block == final_block_) last_block_length_ = length;
    TftpPutDataHeader(&headers_[i * 4], static_cast<uint16_t>(block));
    iov_[i * 2] = {&headers_[i * 4], 4};
    iov_[i * 2 + 1] = {const_cast<uint8_t*>(data), length};
    messages_[i] = {};
    messages_[i].msg_hdr.msg_iov = &iov_[i * 2];
    messages_[i].msg_hdr.msg_iovlen = 2;
  }
  size_t sent = 0;
  while (sent < count) {
    size_t run = segmented_ ? SegmentRun(sent, count) : 0;
    if (run >= 2) {
      int done = SendSegmented(sent, run);
      if (done > 0) {
        sent += run;
        continue;
      }
      if (done < 0) {
        WriteLogF(0, "Send error: sentsize = %d, WSA %d", -1, errno);
        return false;
      }
      segmented_ = false;
    }
    int n = ::sendmmsg(slot_.fd, &messages_[sent], static_cast<unsigned>(count - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      WriteLogF(0, "Send error: sentsize = %d, WSA %d", n, errno);
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  last_sent_ = last;
  sent_at_ = SteadyNowMs();
  slot_.last_activity.store(sent_at_);
  return true;
}

void Transfer::Complete() {
  std::string lower = Lower(path_);
  int resent_total = 0;
  int64_t start = 0;
  {
    std::lock_guard<std::mutex> lock(slot_.mutex);
    slot_.resent += resent_;
    resent_total = slot_.resent;
    start = slot_.start_time;
  }
  if (Contains(lower, ".wim")) {
    long long seconds = start == 0 ? 0 : static_cast<long long>(DateNow() - start);
    server_.Report(ip_, resent_total == 0
                            ? FormatText("Starting WinPE after %lld sec.\n", seconds)
                            : FormatText("Starting WinPE after %lld sec  (%d re-sent packets)\n", seconds, resent_total));
    WriteLogF(0, "PXE complete in %lld sec after %d re-sent packets.  %llu v %llu\n", seconds, resent_total,
              static_cast<unsigned long long>(source_.Size()), static_cast<unsigned long long>(source_.Size()));
    std::lock_guard<std::mutex> lock(slot_.mutex);
    slot_.start_time = 0;
    slot_.resent = 0;
    slot_.client_ip.store(0);
  } else if (Contains(lower, "bootmgr") || Contains(lower, "boot.ini")) {
    server_.Report(ip_, "Starting bootmgr.exe\n");
  }
}

// Sends the OACK until ACK 0 answers it (a lost OACK or ACK is sent again like a window).
// False when the transfer ends here, quietly when the client aborts after learning the size.
bool Transfer::SendOack() {
  expecting_abort_ = options_.tsize && !options_.blksize;
  std::string oack = TftpBuildOack(options_, source_.Size());
  if (view_.log_level >= 2) WriteLog("Option Acknowlegement\n", 0);
  for (;;) {
    if (!Send(oack)) {
      WriteLogF(0, "Network error: ret = %d, wsa = %d", -1, errno);
      return false;
    }
    sent_at_ = SteadyNowMs();
    if (view_.log_level >= 2) WriteLog("Option Acknowlegement  sent\n", 0);
    int result = WaitAck();
    if (view_.log_level >= 2) WriteLogF(0, "TFTP_Check_Acknowlegement returned %d\n", result);
    if (result == kAckAll) break;
    if (result != kAckTimeout) return false;
    if (timeouts_ > kMaxTimeouts) {
      SendError(kTftpErrOther, "TFTP Aborted", false, 0);
      return false;
    }
  }
  expecting_abort_ = false;
  return true;
}

// Sends windows until the final block is acknowledged; true then.
bool Transfer::SendFile() {
  for (int rounds = 0;; ++rounds) {
    if (!SendWindow()) {
      SendError(kTftpErrOther, FormatText("Errors Send_DataBlock (%d)", -1), true, 0);
      return false;
    }
    if (rounds % kRoundsPerReport == 0) Progress(false);
    int result = WaitAck();
    if (result == kAckFinal) return true;
    if (result == kAckTimeout) {
      if (timeouts_ > kMaxTimeouts) {
        SendError(kTftpErrOther, "TFTP Aborted", false, 0);
        return false;
      }
      // Nothing came back for the window: it goes again from the last block acknowledged.
      resent_ += static_cast<int>(last_sent_ - last_ack_);
    } else if (result != kAckAll) {
      return false;
    }
  }
}

void Transfer::Serve(const uint8_t* bytes, size_t length) {
  if (view_.log_level >= 2) WriteLog("Connect attempt\n", 0);
  if (::connect(slot_.fd, reinterpret_cast<const sockaddr*>(&client_), sizeof client_) != 0) {
    SendError(kTftpErrOther, "Connect Failed", false, 0);
    return;
  }
  uint8_t stray[kTftpMaxRequest];
  while (::recv(slot_.fd, stray, sizeof stray, MSG_DONTWAIT) > 0) {
  }
  TftpRequest request = TftpParseRequest(bytes, length);
  if (request.opcode == kTftpError) {
    TftpReply reply = TftpParseReply(bytes, length);
    LogLine(reply.field, FormatText("Client Error (%d):  %s", reply.field, reply.message.c_str()));
  } else if (request.opcode == kTftpWrq) {
    SendError(kTftpErrAccess, "TFTP Uploads not supported", true, 0);
  } else if (request.opcode != kTftpRrq) {
    // A stray ACK on port 69 belongs to no transfer.
    if (request.opcode != kTftpAck) {
      SendError(kTftpErrOther, FormatText("Unknown op %d: WSA %d, %zu bytes", request.opcode, 0, length), true, 0);
    }
  } else if (!request.error.empty()) {
    SendError(kTftpErrIllegal, request.error, true, 0);
  } else if (AnswerRequest(request)) {
    bool finished = (options_.Empty() || SendOack()) && SendFile();
    if (finished) {
      Progress(true);
      Complete();
    } else {
      std::lock_guard<std::mutex> lock(slot_.mutex);
      slot_.resent += resent_;
    }
  }
  sockaddr none{};
  none.sa_family = AF_UNSPEC;
  ::connect(slot_.fd, &none, sizeof none);
}

}  // namespace

void TftpServeRequest(TftpServer& server, TftpSlot& slot, const uint8_t* request, size_t length,
                      const sockaddr_in& sender) {
  Transfer transfer(server, slot, sender);
  transfer.Serve(request, length);
}
