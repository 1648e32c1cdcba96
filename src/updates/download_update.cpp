/*
 * Downloads one file into a StagedFile temporary beside its destination and moves it into place
 * only after every check passes. DownloadUpdate picks the destination under the folder and opens
 * the address. Pull then streams chunks into the staged file while Sha256 hashes the same bytes
 * and Progress throttles the display. On empty reads, Pull reopens the address and seeks to the
 * byte reached. Afterwards the size is checked against Content-Length and the digest against
 * KnownSha256, then Commit renames the file and its size is checked again. A ".zip" is unpacked
 * last. State().stop is polled between reads and during the resume wait.
 */
#include "updates/download_update.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "foundation/internet.h"
#include "foundation/log.h"
#include "foundation/secret_mask.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "updates/patient_header.h"
#include "updates/staged_file.h"
#include "updates/update_checksums.h"
#include "updates/unzip_update.h"

namespace {

// This is both the buffer size and the largest single read asked for.
constexpr size_t kChunkSize = 32 * 1024;
// This counts empty reads in a row; any read that brings data resets the count.
constexpr int kMaxEmptyReads = 15;
constexpr int64_t kProgressEveryMs = 250;

// Returns -1 for a missing or non-regular file, which keeps it apart from a real 0-byte file.
int64_t SizeOnDisk(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool EndsWithZip(const std::string& name) {
  return name.size() >= 4 && fs::EqualsIgnoreCase(name.substr(name.size() - 4), ".zip");
}

// Where the file goes: below the folder, the folder's own prefix taken off a name that
// already holds it; refused, with nothing, when the rest would leave the folder.
std::optional<std::string> Destination(const std::string& name, const std::string& folder) {
  // For example, with folder "/srv/dl" and a name resolving to "/srv/dl/x/a.exe", the rest
  // "x/a.exe" goes to ResolveUnder. The '/' test keeps "/srv/dl2/a.exe" from matching as inside
  // "/srv/dl".
  const std::string resolved = fs::Resolve(name);
  if (resolved.size() > folder.size() && resolved.compare(0, folder.size(), folder) == 0 &&
      resolved[folder.size()] == '/') {
    return fs::ResolveUnder(folder, resolved.substr(folder.size() + 1));
  }
  return fs::ResolveUnder(folder, name);
}

class Progress {
 public:
  Progress(int64_t expected, const DownloadProgress& show) : expected_(expected), show_(show) {}
  // Shows the share reached, at most every kProgressEveryMs unless `last`.
  void Show(int64_t reached, bool last) {
    int64_t now = SteadyNowMs();
    if (!last && now - shown_at_ < kProgressEveryMs) return;
    shown_at_ = now;
    // For example, 500,000 of 2,000,000 bytes shows "25.00 %". Without a size, 300,000 bytes shows
    // "292 KB".
    const std::string text =
        expected_ > 0 ? FormatText("%2.2lf %%", 100.0 * static_cast<double>(reached) / static_cast<double>(expected_))
                      : FormatText("%lld KB", static_cast<long long>(reached / 1024));
    if (show_) {
      show_(text);
    } else {
      GetConsole().SetStatus(text);
    }
  }

 private:
  int64_t expected_;
  // Held by reference; the Progress object lives only inside one Pull call, within the caller's
  // lifetime of the callback.
  const DownloadProgress& show_;
  // Starting at minus one interval lets the first Show pass the throttle when the steady clock
  // reads 0 or more.
  int64_t shown_at_ = -kProgressEveryMs;
};

// The SHA-256 of the bytes written, taken as they go to disk.
class Sha256 {
 public:
  // ok_ is false when the context could not be allocated or initialised. Every later step is then
  // skipped, and Hex returns "".
  Sha256() : context_(EVP_MD_CTX_new()) {
    ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) == 1;
  }
  // Once a step fails, ok_ stays false and later data is not hashed.
  void Add(const char* data, size_t size) { ok_ = ok_ && EVP_DigestUpdate(context_.get(), data, size) == 1; }
  // Lower-case hexadecimal; "" when hashing failed.
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok_ || EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) return {};
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) hex += FormatText("%02x", digest[i]);
    return hex;
  }

 private:
  struct Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> context_;
  bool ok_ = false;
};

enum class Transfer { kDone, kWriteFailed, kStopped };

// Pulls the body into `out`, reopening the address after every read that brings
// nothing before the end, until the expected size (or, with none, the end of the body) is
// reached, kMaxEmptyReads such reads come in a row, or a reopen fails.
Transfer Pull(std::unique_ptr<InternetRequest>& request, const std::string& address, int64_t expected,
              StagedFile& out, Sha256& hash, char* buffer, int64_t& reached, const DownloadProgress& show) {
  Progress progress(expected, show);
  int empty_reads = 0;
  // An expected size of -1 (no Content-Length) loops until a read returns 0.
  while (expected < 0 || reached < expected) {
    if (State().stop.load()) return Transfer::kStopped;
    size_t want = kChunkSize;
    // Never asks beyond the expected size, so reached cannot pass it.
    if (expected >= 0) want = static_cast<size_t>(std::min<int64_t>(want, expected - reached));
    int64_t n = request->Read(buffer, want);
    if (n > 0) {
      if (!out.Write(buffer, static_cast<size_t>(n))) return Transfer::kWriteFailed;
      // Only bytes that were written are hashed, so the digest matches the staged file.
      hash.Add(buffer, static_cast<size_t>(n));
      reached += n;
      empty_reads = 0;
      // last is true on the read that completes the file, so 100 % is shown despite the throttle.
      progress.Show(reached, reached == expected);
      continue;
    }
    // With a known size, a 0 or negative read before the end counts as empty and leads to a
    // reopen.
    if (n == 0 && expected < 0) break;  // the end of a body of unknown length
    if (++empty_reads >= kMaxEmptyReads) break;
    // The old request is released before the 400 ms pause and the reopen with five tries.
    request.reset();
    if (!SleepUnlessStopped(400, State().stop)) return Transfer::kStopped;
    request = OpenURL(address, 5);
    if (State().stop.load()) return Transfer::kStopped;
    // The new request must seek to the byte reached, so bytes are neither repeated nor skipped. At
    // 0 no seek is needed. A reopen or seek that fails ends the loop.
    if (!request || (reached > 0 && !request->SetFilePointer(static_cast<uint64_t>(reached)))) {
      WriteLog("Can not reopen handle... aborting\n", 0);
      break;
    }
    WriteLogF(0, "%d: Resuming ReadFile at byte %lld\n", empty_reads, static_cast<long long>(reached));
  }
  // Giving up still returns kDone. The caller detects the shortfall by comparing sizes.
  progress.Show(reached, true);
  return Transfer::kDone;
}

void ShowDownloadError(const std::string& text) {
  WriteLog(text + "\n", 0);
  GetConsole().Notify("Download Error", text);
}

}  // namespace

int DownloadUpdate(const std::string& address, const std::string& local_name, const std::string& local_folder,
                   const DownloadProgress& progress) {
  // Trailing slashes are trimmed so the prefix test in Destination works, but a lone "/" is kept.
  std::string folder = local_folder.empty() ? "." : fs::Resolve(local_folder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // A failure is only logged here. The StagedFile below then fails to open and reports it.
  if (!fs::CreateDirectories(folder)) WriteLogF(0, "DownloadUpdate: Can not create folder %s\n", folder.c_str());
  std::optional<std::string> target = Destination(local_name, folder);
  if (!target) {
    WriteLogF(0, "DownloadUpdate: refused file name %s (outside %s)\n", local_name.c_str(), folder.c_str());
    return 0;
  }

  std::unique_ptr<InternetRequest> request = OpenURL(address, 1);
  if (!request) {
    WriteLogF(0, "DownloadUpdate: Failed call to InternetOpenURL for %s\n", MaskSecrets(address).c_str());
    return 0;
  }
  const int64_t expected = ContentLength(*request);
  std::string ranges;
  // Missing range support is only logged; resuming is still attempted.
  if (!request->QueryHeader("Accept-Ranges", ranges) || ranges.find("bytes") == std::string::npos) {
    WriteLogF(0, "Not resumable (trying anyway.)\n%s\n\n", ranges.c_str());
  }

  // The temporary file sits in the target's own folder, so Commit's rename stays within that
  // folder.
  StagedFile out(*target);
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkSize]);
  if (!buffer) {
    WriteLog("DownloadUpdate: Memory allocation failed\n", 0);
    return 0;
  }
  int64_t reached = 0;
  Sha256 hash;
  Transfer result = Transfer::kDone;
  // When the temporary file could not be made, Pull is skipped and result stays kDone; out.Ok()
  // catches it below.
  if (out.Ok()) result = Pull(request, address, expected, out, hash, buffer.get(), reached, progress);
  request.reset();

  // Only a whole file may replace the old one.
  if (result == Transfer::kStopped) {
    // No box is shown here. Returning destroys out, which removes the partial temporary file.
    WriteLogF(0, "DownloadUpdate: stopped for shutdown at byte %lld of %s\n", static_cast<long long>(reached),
              target->c_str());
    return 0;
  }
  // A failed write or temporary file gives -1, so all failures land in the size check. An empty
  // body of 0 bytes fails too.
  int64_t size = out.Ok() && result == Transfer::kDone ? SizeOnDisk(out.TempPath()) : -1;
  if (size <= 0) {
    if (!out.Ok() || result == Transfer::kWriteFailed) {
      WriteLogF(0, "DownloadUpdate: can not write %s (errno %d)\n", target->c_str(), out.Error());
    }
    ShowDownloadError(FormatText("Problem Downloading File:\n%s", target->c_str()));
    return 0;
  }
  // This is where a Pull that gave up early is caught. Without a Content-Length, there is nothing
  // to compare.
  if (expected >= 0 && size != expected) {
    ShowDownloadError(FormatText("Incomplete download (%lld of %lld)\n%s", static_cast<long long>(size),
                                 static_cast<long long>(expected), target->c_str()));
    return 0;
  }
  // A whole file may still be the wrong one (a damaged mirror, a plain-HTTP fallback).
  std::string known;
  // An unreadable list refuses the file. A readable list with no entry for the address leaves
  // known empty, and the digest is not checked.
  if (!KnownSha256(address, known)) {
    ShowDownloadError(FormatText("The list of checksums (SHA256SUMS) could not be read; not installed:\n%s",
                                 target->c_str()));
    return 0;
  }
  // Failed hashing gives "", which cannot equal a non-empty known digest.
  if (!known.empty() && hash.Hex() != known) {
    ShowDownloadError(FormatText("Checksum mismatch (SHA-256) for %s", target->c_str()));
    return 0;
  }
  // Logged as 0 when the server sent no Content-Length.
  const long long web_size = expected >= 0 ? expected : 0;
  WriteLogF(0, "Downloaded File (size %lld / %lld): %s\n", static_cast<long long>(size), web_size, target->c_str());

  // Moved into place before unpacking, so the archive is read under its own name.
  WriteLogF(0, "Moving %s to %s\n", out.TempPath().c_str(), target->c_str());
  // On failure the destructor still removes the temporary file, and the old target stays as it
  // was.
  if (!out.Commit()) {
    std::string text = FormatText("MoveFile failed, error code = %d\n", out.Error());
    WriteLog(text, 0);
    GetConsole().Notify("MoveFile error", text);
    return 0;
  }
  // After a second, the size is read again. A file that vanished or changed in that time counts as
  // a failure even though the rename worked.
  Sleep(1000);
  if (SizeOnDisk(*target) != size) {
    std::string text = FormatText("MoveFile succeeded, but file is missing or the wrong size!  %lld vs %lld (web)\n",
                                  static_cast<long long>(SizeOnDisk(*target)), static_cast<long long>(size));
    WriteLog(text, 0);
    GetConsole().Notify("Virus protection?", text);
    return 0;
  }

  // UnzipUpdate's count of failed entries is not checked; the download still returns 1.
  if (EndsWithZip(*target)) UnzipUpdate(*target, folder);
  return 1;
}
