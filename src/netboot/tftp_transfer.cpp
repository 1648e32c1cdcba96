// Serving one request on a slot: answering the read request, then sending a window of DATA
// for each acknowledgement through the slot's I/O. The window arithmetic is TftpWindow's.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "netboot/net_text.h"
#include "netboot/netboot_metrics.h"
#include "netboot/tftp_cache.h"
#include "netboot/tftp_transfer.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

// A window is sent again after each of three time-outs in a row; the fourth ends the transfer.
constexpr int kMaxTimeouts = 3;
// Progress is reported on rounds 0, 400, 800 and so on, not on every window.
constexpr int kRoundsPerReport = 400;
// Paths of this length or longer are refused, both as asked for and after mapping.
constexpr size_t kPathCapacity = 260;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// view_ is a snapshot of the settings with the live changes applied, fixed for the whole transfer.
TftpTransfer::TftpTransfer(TftpServer& server, TftpSlot& slot, TftpTransferIo& io, const sockaddr_in& client)
    : server_(server), slot_(slot), io_(io), client_(client), view_(server.Snapshot()) {}

bool TftpTransfer::Send(const std::string& packet) {
  return io_.Send(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
}

// Below log level 2, lines about unexpected opcodes and not-found lines for the listed probe names
// are dropped. From level 1, an abort that the OACK led us to expect is dropped too.
void TftpTransfer::LogLine(uint16_t code, const std::string& message) {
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
  // For these two messages the path is appended in parentheses, with backslashes shown as slashes.
  if (Contains(message, "File not found") || Contains(message, "TFTP Aborted")) {
    shown = path_;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    shown = "(" + shown + ")";
  }
  WriteLogF(0, "S %s:%d  C %s:%d -> %d || %s %s\n\n", view_.address.c_str(), slot_.port, Ipv4Text(ip_).c_str(),
            ntohs(client_.sin_port), code, message.c_str(), shown.c_str());
}

// `send` decides whether the client gets an ERROR packet; the line is logged only when the log
// level reaches `level`.
void TftpTransfer::SendError(uint16_t code, const std::string& message, bool send, int level) {
  if (send) Send(TftpBuildError(code, message));
  if (view_.log_level >= level) LogLine(code, message);
}

void TftpTransfer::Progress(bool final) {
  server_.Report(ip_, TftpProgressText(path_, window_->BytesSent(), source_.Size(), final));
}

// The boot-file cache is tried first, by file name and the client's architecture. The cache
// snapshot moves into source_, which keeps the record's bytes alive until the transfer ends.
bool TftpTransfer::FindSource() {
  std::shared_ptr<const TftpCache> cache = TftpCacheSnapshot();
  const TftpCacheRecord* record = cache->FindByName(TftpFileName(path_), loader_.architecture);
  if (record != nullptr) {
    const std::string* bytes = record->data.get();
    source_.UseCache(std::move(cache), bytes);
    if (view_.log_level >= 2) WriteLogF(0, "TFTP_GetFilePointers returns type %d, %p\n", 2, static_cast<const void*>(bytes->data()));
    return true;
  }
  // Otherwise the file is looked up under root/TFTP. An fstat failure, anything but a regular
  // file, or an empty file counts as not found.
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

// Checks the name, maps it to the real file, checks it lies under root/TFTP, then opens the source
// and builds the window. False after an error has been sent.
bool TftpTransfer::AnswerRequest(const TftpRequest& request) {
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
  // These names are answered with not found at once, before any lookup.
  for (const char* probe : {".p7b", ".pol", "boot.ini", "hiberfil.sys", "bootmgr.EXE.MUI"}) {
    if (Contains(path, probe)) {
      SendError(kTftpErrNotFound, "File not found", true, 0);
      return false;
    }
  }
  options_ = TftpNegotiate(request.options, view_.window_setting);
  bool loader = TftpIsLoader(path);
  {
    std::lock_guard<std::mutex> lock(slot_.mutex);
    // A loader request teaches the loader from its own path. Any other request reuses what the
    // slot learnt from this client's loader. The lock is needed because the slot's fields are
    // shared with the dispatcher.
    loader_ = loader ? TftpLearnLoader(path) : slot_.loader;
  }
  if (!loader) {
    bool bad_wim = false;
    // Non-loader paths are rewritten using the loader, the jumbo setting and the images, which can
    // lengthen them, hence the second length check.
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
  // This runs only after the access check, so a path outside the tree never replaces the slot's
  // loader or start time.
  if (loader) {
    // Only a loader path inside the tree teaches the slot where this client's boot files live.
    std::lock_guard<std::mutex> lock(slot_.mutex);
    slot_.loader = loader_;
    slot_.start_time = DateNow();
    if (view_.log_level >= 2) WriteLogF(0, "architecture %d\n", loader_.architecture);
  }
  std::string lower = LowerCase(path_);
  if ((options_.blksize && view_.log_level == 2) ||
      (view_.log_level == 1 && (Contains(lower, ".wim") || Contains(lower, ".n12") || Contains(lower, ".efi")))) {
    const char* arch = loader_.architecture == 6 ? " x86" : loader_.architecture == 9 ? " x64"
                       : loader_.architecture == 11                                 ? " arm64"
                                                                                    : "";
    std::string kind = FormatText("%s%s, window %d, blocksz %d", loader_.efi ? "EFI" : "BIOS", arch, options_.window,
                                  options_.block_size);
    WriteLogF(0, "%s downloading (%s) = %s\n", Ipv4Text(ip_).c_str(), kind.c_str(), path_.c_str());
  }
  if (!FindSource()) return false;
  window_.emplace(source_.Size(), static_cast<uint64_t>(options_.block_size), options_.window);
  server_.Report(ip_, TftpStartText(path_));
  packets_.resize(static_cast<size_t>(options_.window));
  return true;
}

// What a datagram from the client means for the window just sent (or for the OACK);
// kAckNone when it moves nothing and the wait goes on.
TftpTransfer::AckResult TftpTransfer::ReadAck(const uint8_t* packet, size_t length) {
  // The window's last block, used only in log lines.
  uint64_t block = window_->Last();
  TftpReply reply = TftpParseReply(packet, length);
  if (!reply.valid) return kAckNone;
  if (reply.opcode == kTftpError) {
    // Records whether the client's error arrived while the OACK was still unanswered; AfterAck
    // then ends quietly as a size-only probe.
    client_ended_oack_ = oack_out_;
    if (expecting_abort_) {
      if (view_.log_level >= 1) WriteLogF(0, "Expected abort... %d %s\n", reply.field, reply.message.c_str());
      return kAckExpectedAbort;
    }
    WriteLogF(0, "Ack Client Error block %llu... %d %s\n", static_cast<unsigned long long>(block), reply.field,
              reply.message.c_str());
    return kAckError;
  }
  if (reply.opcode != kTftpAck) {
    SendError(kTftpErrIllegal,
              FormatText("Ack block %llu... Unexpected Opcode %d\n", static_cast<unsigned long long>(block), reply.opcode),
              true, 2);
    return kAckError;
  }
  // While the OACK is out, only ACK 0 counts; any other ACK leaves the wait going on.
  if (oack_out_) {
    if (reply.field != 0) return kAckNone;
    timeouts_ = 0;
    return kAckAll;
  }
  TftpWindow::Ack moved = window_->OnAck(reply.field);
  if (moved == TftpWindow::Ack::kIgnored) return kAckNone;
  timeouts_ = 0;
  return moved == TftpWindow::Ack::kFinal ? kAckFinal : kAckAll;
}

// Loads the window, points each packet at its block and sends them all. False on a read or send
// error.
bool TftpTransfer::SendWindow() {
  uint64_t first = window_->First();
  uint64_t last = window_->Last();
  size_t count = static_cast<size_t>(last - first + 1);
  auto block_size = static_cast<size_t>(options_.block_size);
  // The whole window is loaded before any pointer is taken, because every packet points into the
  // same buffer.
  if (!source_.Load(first, last, block_size)) {
    WriteLog("File Read Error\n", 0);
    return false;
  }
  uint64_t final_length = 0;
  for (size_t i = 0; i < count; ++i) {
    uint64_t block = first + i;
    TftpDataPacket& packet = packets_[i];
    source_.Block(block, block_size, packet.payload, packet.length);
    // Only the window holding the final block passes its length to Sent; other windows pass 0.
    if (block == window_->FinalBlock()) final_length = packet.length;
    TftpPutDataHeader(packet.header, static_cast<uint16_t>(block));
  }
  if (!io_.SendData(packets_.data(), count)) {
    WriteLogF(0, "Send error: sentsize = %d, WSA %d", -1, errno);
    return false;
  }
  window_->Sent(final_length);
  // A window sent again after a time-out or a rewind adds nothing new.
  uint64_t sent = window_->BytesSent();
  if (sent > counted_bytes_) {
    GetNetbootMetrics().tftp.sent_bytes.Add(sent - counted_bytes_);
    counted_bytes_ = sent;
  }
  // The acknowledgement wait restarts from the moment the window went out.
  int64_t now = SteadyNowMs();
  deadline_ = now + kTftpAckWaitMs;
  slot_.last_activity.store(now);
  return true;
}

// Runs only on a completed transfer, adding its resends to the slot's total for this boot.
void TftpTransfer::Complete() {
  std::string lower = LowerCase(path_);
  int resent_total = 0;
  int64_t start = 0;
  {
    std::lock_guard<std::mutex> lock(slot_.mutex);
    slot_.resent += window_->Resent();
    resent_total = slot_.resent;
    start = slot_.start_time;
  }
  if (Contains(lower, ".wim")) {
    // Seconds since the loader was asked for, or 0 when the slot has no start time.
    long long seconds = start == 0 ? 0 : static_cast<long long>(DateNow() - start);
    server_.Report(ip_, resent_total == 0
                            ? FormatText("Starting WinPE after %lld sec.\n", seconds)
                            : FormatText("Starting WinPE after %lld sec  (%d re-sent packets)\n", seconds, resent_total));
    WriteLogF(0, "PXE complete in %lld sec after %d re-sent packets.  %llu v %llu\n", seconds, resent_total,
              static_cast<unsigned long long>(source_.Size()), static_cast<unsigned long long>(source_.Size()));
    // Sending WinPE ends this client's boot, so the slot's start time, resend count and client
    // address are cleared for the next boot.
    std::lock_guard<std::mutex> lock(slot_.mutex);
    slot_.start_time = 0;
    slot_.resent = 0;
    slot_.client_ip.store(0);
  } else if (Contains(lower, "bootmgr") || Contains(lower, "boot.ini")) {
    server_.Report(ip_, "Starting bootmgr.exe\n");
  }
}

// The OACK goes out (again, when a lost OACK or ACK timed out) and ACK 0 answers it.
bool TftpTransfer::SendOack() {
  // A failed send ends the transfer; End returns false.
  if (!Send(oack_)) {
    WriteLogF(0, "Network error: ret = %d, wsa = %d", -1, errno);
    return End(Ending::kFailed);
  }
  deadline_ = SteadyNowMs() + kTftpAckWaitMs;
  if (view_.log_level >= 2) WriteLog("Option Acknowlegement  sent\n", 0);
  return true;
}

// Sends the next window; the disk reads for the one after happen while the client works on
// this one (a read error is met again, and reported, when that window is sent).
bool TftpTransfer::SendRound() {
  if (!SendWindow()) {
    SendError(kTftpErrOther, FormatText("Errors Send_DataBlock (%d)", -1), true, 0);
    return End(Ending::kFailed);
  }
  // The read-ahead for the next window ignores a failed Load, because that window's own Load meets
  // the error again.
  if (rounds_++ % kRoundsPerReport == 0) Progress(false);
  uint64_t next = window_->Last() + 1;
  if (next <= window_->FinalBlock()) {
    source_.Load(next, std::min(next + options_.window - 1, window_->FinalBlock()),
                 static_cast<size_t>(options_.block_size));
  }
  return true;
}

// Moves the transfer on after the wait for the client ended with `result`. A client that
// aborts after learning the size from the OACK asked for the size only, whatever else it
// asked for (UEFI firmware asks for blksize too); only a tsize-only probe ends it quietly.
bool TftpTransfer::AfterAck(AckResult result) {
  // While the OACK is out, only its ACK starts the data; it also ends the wait for a size-only
  // abort.
  if (oack_out_) {
    if (view_.log_level >= 2) WriteLogF(0, "TFTP_Check_Acknowlegement returned %d\n", result);
    if (result == kAckAll) {
      expecting_abort_ = false;
      oack_out_ = false;
      return SendRound();
    }
  } else {
    if (result == kAckFinal) return End(Ending::kCompleted);
    if (result == kAckAll) return SendRound();
  }
  // A client error during the OACK, or an expected abort, is a size-only probe, not a failure.
  if (result == kAckExpectedAbort || client_ended_oack_) return End(Ending::kSizeOnly);
  if (result != kAckTimeout) return End(Ending::kFailed);
  // timeouts_ was raised before this call and is reset by every ACK that moves the window.
  if (timeouts_ > kMaxTimeouts) {
    SendError(kTftpErrOther, "TFTP Aborted", false, 0);
    return End(Ending::kFailed);
  }
  // A lost OACK or ACK 0 is answered by sending the OACK again, not data.
  if (oack_out_) return SendOack();
  // Nothing came back for the window: it goes again from the last block acknowledged.
  window_->OnTimeout();
  return SendRound();
}

// Connects the slot's socket to the client, then answers the hand-over request. True while the
// transfer goes on; false when nothing was started or it has already ended.
bool TftpTransfer::Begin(const uint8_t* bytes, size_t length) {
  if (view_.log_level >= 2) WriteLog("Connect attempt\n", 0);
  TftpMetrics& counters = GetNetbootMetrics().tftp;
  // Connecting limits what the socket receives to this client and drains datagrams left from
  // before.
  if (!io_.Connect(client_)) {
    SendError(kTftpErrOther, "Connect Failed", false, 0);
    counters.failed.Add();
    return false;
  }
  TftpRequest request = TftpParseRequest(bytes, length);
  // Only a refused request counts as failed, so a client's error or stray ACK is not counted.
  bool refused = true;  // a request answered with an error; a client's error or stray ACK is none
  if (request.opcode == kTftpError) {
    refused = false;
    TftpReply reply = TftpParseReply(bytes, length);
    LogLine(reply.field, FormatText("Client Error (%d):  %s", reply.field, reply.message.c_str()));
  } else if (request.opcode == kTftpWrq) {
    SendError(kTftpErrAccess, "TFTP Uploads not supported", true, 0);
  } else if (request.opcode != kTftpRrq) {
    // A stray ACK on port 69 belongs to no transfer.
    refused = request.opcode != kTftpAck;
    if (refused) {
      SendError(kTftpErrOther, FormatText("Unknown op %d: WSA %d, %zu bytes", request.opcode, 0, length), true, 0);
    }
  } else if (!request.error.empty()) {
    SendError(kTftpErrIllegal, request.error, true, 0);
  } else if (AnswerRequest(request)) {
    counted_active_ = true;
    counters.active.Add();
    // Without options the first window goes at once; otherwise data waits for ACK 0 to the OACK.
    if (options_.Empty()) return SendRound();
    // tsize without blksize marks a probe that is likely to abort once it has the size.
    expecting_abort_ = options_.tsize && !options_.blksize;
    oack_out_ = true;
    oack_ = TftpBuildOack(options_, source_.Size());
    if (view_.log_level >= 2) WriteLog("Option Acknowlegement\n", 0);
    return SendOack();
  }
  if (refused) counters.failed.Add();
  io_.Disconnect();
  return false;
}

// Returns true while the transfer waits on; a datagram that moves nothing keeps the wait and its
// deadline.
bool TftpTransfer::OnDatagram(const uint8_t* packet, size_t length) {
  if (server_.Stopping()) return End(Ending::kFailed);
  AckResult result = ReadAck(packet, length);
  return result == kAckNone || AfterAck(result);
}

// Any error but ECONNREFUSED keeps the wait going.
bool TftpTransfer::OnError(int error) {
  if (server_.Stopping()) return End(Ending::kFailed);
  WriteLogF(0, "Ack Net Error block %llu... %d, WSA error %d\n", static_cast<unsigned long long>(window_->Last()), -1,
            error);
  // The client's port is gone (ICMP unreachable): nobody will acknowledge.
  return error != ECONNREFUSED || AfterAck(kAckError);
}

// A stop ends the transfer through AfterAck without sending again.
bool TftpTransfer::OnTimeout() {
  // A transfer told to end sends nothing more.
  if (server_.Stopping()) return AfterAck(kAckError);
  ++timeouts_;
  return AfterAck(kAckTimeout);
}

void TftpTransfer::Stop() { End(Ending::kFailed); }

// Returns false every time, so callers can return End(...) as "transfer over". The active count is
// lowered at most once, and a size-only ending counts as neither completed nor failed.
bool TftpTransfer::End(Ending how) {
  if (how == Ending::kCompleted) {
    Progress(true);
    Complete();
  } else if (window_) {
    std::lock_guard<std::mutex> lock(slot_.mutex);
    slot_.resent += window_->Resent();
  }
  TftpMetrics& counters = GetNetbootMetrics().tftp;
  if (counted_active_) {
    counted_active_ = false;
    counters.active.Sub();
  }
  if (how == Ending::kCompleted) counters.completed.Add();
  if (how == Ending::kFailed) counters.failed.Add();
  // Leaves the slot's socket unconnected again, whichever way the transfer ended.
  io_.Disconnect();
  return false;
}
