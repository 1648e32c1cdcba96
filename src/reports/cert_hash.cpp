/*
 * Computes the certification values of erasure logs. Version 2 is a SHA-1 over a salted copy of
 * the log text up to its results; version 1 is a SHA-1 over a 512-byte work area holding chosen
 * log lines at fixed offsets; the short hash is an MD5 over the text placed in that same area;
 * CheckLegacyLogSeal tests an older seal built from checksums and a seed. SaltedWorkBuffer and
 * Place build the work area, and FormatCertValue prints both SHA-1 values.
 */
#include "reports/cert_hash.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/fs.h"
#include "reports/log_format.h"
#include "reports/log_scan.h"
#include "reports/log_text.h"

namespace {

// These bytes are part of every hashed input; changing any of them changes each computed value,
// and stored values stop matching.
constexpr char kSaltHead[] = "kvo";
constexpr char kSaltMiddle[] = "ovk";
constexpr char kSaltBody[] = "QuaNtiC FoRmuLaS deltAXYWZ";
constexpr char kSaltTail[] = "?qUAnTiCfoRMuLasdELtaXYwZ?";
static_assert(sizeof kSaltBody - 1 == 26 && sizeof kSaltTail - 1 == 26);

// The salt of version 1 and of the short hash: one fill byte per quarter of the work area.
// Values certified with other bytes never verify, so these stay fixed for all builds.
constexpr unsigned char kQuarterFill[4] = {0x5A, 0xA5, 0x3C, 0xC3};
constexpr size_t kWorkArea = 512;
constexpr size_t kWorkBuffer = 4096;

// Prints the first 20 digest bytes, a SHA-1 digest's size, as lowercase hex in five groups of four
// bytes, each group led by a space, e.g. " 0a1b2c3d 4e5f6071 ...".
std::string FormatCertValue(const unsigned char* digest) {
  std::string value;
  char hex[3];
  for (int i = 0; i < 20; ++i) {
    if (i % 4 == 0) value += ' ';
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    value += hex;
  }
  return value;
}

// `out` must hold EVP_MAX_MD_SIZE bytes; false when the library call fails.
bool Digest(const EVP_MD* md, const std::string& bytes, unsigned char* out) {
  unsigned int size = 0;
  return EVP_Digest(bytes.data(), bytes.size(), out, &size, md, nullptr) == 1;
}

// The 4096-byte work buffer of version 1 and the short hash, its first 512 bytes salted.
std::string SaltedWorkBuffer() {
  std::string work(kWorkBuffer, '\0');
  // Bytes 0-127 get the first fill byte, 128-255 the second, and so on; the bytes past 512 stay
  // zero and are never hashed.
  for (size_t i = 0; i < kWorkArea; ++i) work[i] = static_cast<char>(kQuarterFill[i / 128]);
  return work;
}

// Copies text[from, to) to `offset`, cut at the end of the work buffer.
void Place(std::string& work, size_t offset, const std::string& text, size_t from, size_t to) {
  // An offset outside the buffer or an empty range copies nothing; e.g. 300 bytes placed at 4000
  // copy only 96.
  if (offset >= work.size() || from >= to) return;
  size_t count = std::min(to - from, work.size() - offset);
  work.replace(offset, count, text, from, count);
}

}  // namespace

std::string LogHashV2OfText(const std::string& text) {
  const size_t len = text.size();
  // An empty text gives an empty value.
  if (len == 0) return std::string();
  std::string buf = text;
  // The zero padding lets the salts, which reach byte 56, be written even into a shorter text.
  buf.resize(len + 200, '\0');
  for (size_t i = 0; i < len; ++i) {
    // A NUL inside the text becomes a space; the padding stays zero.
    if (buf[i] == '\0') buf[i] = ' ';
  }
  // The salts overwrite text bytes 7-9, 22-24 and 31-56, so those log characters never reach the
  // hash.
  std::memcpy(&buf[7], kSaltHead, 3);
  std::memcpy(&buf[22], kSaltMiddle, 3);
  std::memcpy(&buf[31], kSaltBody, 26);
  // E.g. a 120-byte text has its first 50 bytes changed, a 1000-byte text its first 300, a 40-byte
  // text none.
  size_t n = len >= 300 ? 300 : len >= 50 ? 50 : 0;
  for (size_t i = 0; i < n; ++i) {
    if (buf[i] == '/') buf[i] = '@';
  }
  for (size_t i = 0; i < n; ++i) {
    if (buf[i] == 't') buf[i] = '3';
  }

  // Searches see the text only, never the salt written past a short text's end.
  const std::string view = buf.substr(0, len);
  size_t results = view.find(kResultsLabel);
  // The cut is the first '=' after the results label, or the first '=' of the text without the
  // label; with no '=' at all the whole text is hashed.
  size_t cut = view.find('=', results == std::string::npos ? 0 : results);
  if (cut == std::string::npos) cut = len;
  size_t cert = view.find("Certification Hash");
  if (cert != std::string::npos) {
    size_t reason = view.find(kShortReasonLabel, cut);
    // When a reason label lies after the cut and before the certification line, the cut moves
    // later, to the "====" after that reason, so the reason is hashed too.
    if (reason != std::string::npos && reason < cert) {
      size_t separator = view.find("====", reason);
      if (separator != std::string::npos) cut = separator;
    }
  }

  std::string hashed = view.substr(0, cut);
  // A fixed 75-byte tail follows the cut text: 40 '$', the 26-byte salt, two zero bytes and 7 '$'.
  hashed.append(40, '$');
  hashed.append(kSaltTail, 26);
  hashed.append(2, '\0');
  hashed.append(7, '$');
  unsigned char digest[EVP_MAX_MD_SIZE];
  if (!Digest(EVP_sha1(), hashed, digest)) return std::string();
  return FormatCertValue(digest);
}

// Returns 1 with *out set; -1 for a null out or empty path, -4 for an elog path or unreadable log,
// -2 for a missing file or empty text, -3 when memory runs out or the digest fails.
int ComputeLogHashV2(const std::string& path, std::string* out) {
  if (out == nullptr || path.empty()) return -1;
  out->clear();
  if (IsElogPath(path)) return -4;
  std::string resolved = fs::Resolve(path);
  if (!fs::Exists(resolved)) return -2;
  std::string text;
  try {
    if (!ReadLogText(path, text)) return -4;
    if (text.empty()) return -2;
    *out = LogHashV2OfText(text);
  } catch (const std::bad_alloc&) {
    return -3;
  }
  return out->empty() ? -3 : 1;
}

// Each piece goes to its own offset, and each search starts where the previous piece was found, so
// the pieces count only in this order; a missing piece leaves its area with fill bytes.
std::string LogHashV1OfText(const std::string& text) {
  std::string work = SaltedWorkBuffer();
  size_t s = 0;
  size_t marker = text.find(kStartedMarker);
  if (marker != std::string::npos) {
    Place(work, 4, text, marker, LineEnd(text, marker));
    s = marker;
  }
  size_t serial = text.find("Serial Number", s);
  if (serial != std::string::npos) {
    size_t end = LineEnd(text, serial);
    size_t colon = text.find(':', serial);
    if (colon != std::string::npos && colon < end) {
      // Starts two characters after the colon, past ": ", held to the line end.
      size_t value = std::min(colon + 2, end);
      Place(work, 62, text, value, end);
      s = value;
    }
  }
  size_t separator = text.find(kLogSeparator, s);
  if (separator != std::string::npos) {
    // The placed text starts at the first space at or after the end of the separator's line and
    // runs to the end of that space's line.
    size_t blank = text.find(' ', LineEnd(text, separator));
    if (blank != std::string::npos) {
      Place(work, 101, text, blank, LineEnd(text, blank));
      s = blank;
    }
  }
  size_t results = text.find("Erasure Results :", s);
  // Only bytes up to 512 are hashed, so at most 252 bytes of this line count.
  if (results != std::string::npos) Place(work, 260, text, results, LineEnd(text, results));

  unsigned char digest[EVP_MAX_MD_SIZE];
  if (!Digest(EVP_sha1(), work.substr(0, kWorkArea), digest)) return std::string();
  return FormatCertValue(digest);
}

// Gives no status: an empty *out means an elog path or an unreadable log.
void ComputeLogHashV1(const std::string& path, std::string* out) {
  if (out == nullptr) return;
  out->clear();
  std::string text;
  if (IsElogPath(path) || !ReadLogText(path, text)) return;
  *out = LogHashV1OfText(text);
}

// `stored` must read as three hex numbers; the second holds the serial check in its upper 16 bits
// and the method check in its lower 16, and bits 4-19 of the third must equal both XOR the seed.
bool CheckLegacyLogSeal(const std::string& log_text, const std::string& serial,
                        const std::string& method, int result_code, const std::string& stored) {
  size_t seeds_at = log_text.find("Seeds         :");
  std::string seeds;
  if (seeds_at == std::string::npos || !ValueAfterLabel(log_text, seeds_at, seeds)) return false;
  unsigned int seed = 0;
  if (std::sscanf(seeds.c_str(), "%x", &seed) != 1) return false;
  unsigned int a = 0, b = 0, c = 0;
  if (std::sscanf(stored.c_str(), "%x %x %x", &a, &b, &c) != 3) return false;
  unsigned int b_low = b & 0xFFFF, b_high = (b >> 16) & 0xFFFF, c_mid = (c >> 4) & 0xFFFF;

  int sum1 = 0;
  for (size_t i = 0; i < serial.size(); ++i) {
    // Even positions weigh 32, odd ones 1, and bytes above 0x7F count negative, e.g. "AB" gives
    // 65*32 + 66 = 2146.
    sum1 += static_cast<signed char>(serial[i]) * (i % 2 == 0 ? 32 : 1);
  }
  std::string text = method;
  size_t dash = text.find('-');
  // Skips the dash and the character after it, e.g. "3 - Clear" with result 1 gives "Clear
  // Passed!".
  if (dash != std::string::npos) text = text.substr(std::min(dash + 2, text.size()));
  text += result_code == 1 ? " Passed!" : " Failed!";
  int sum2 = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    sum2 += static_cast<signed char>(text[i]) * (i % 2 == 0 ? 8 : 1);
  }
  // Only the low 16 bits of each sum XOR the seed are compared.
  return ((static_cast<unsigned int>(sum1) ^ seed) & 0xFFFF) == b_high &&
         ((static_cast<unsigned int>(sum2) ^ seed) & 0xFFFF) == b_low &&
         (b_low ^ b_high ^ seed) == c_mid;
}

void ComputeShortHash(const std::string& text, std::string* out) {
  if (out == nullptr) return;
  out->clear();
  std::string work = SaltedWorkBuffer();
  // The text is placed at 134 but only bytes up to 512 are hashed, so only its first 378 bytes
  // count.
  Place(work, 134, text, 0, text.size());
  unsigned char digest[EVP_MAX_MD_SIZE];
  if (!Digest(EVP_md5(), work.substr(0, kWorkArea), digest)) return;
  // Seven digest bytes in this order give the 14 hex characters of the value.
  static constexpr int kOrder[] = {14, 13, 12, 10, 9, 7, 6};
  char hex[3];
  for (int i : kOrder) {
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    *out += hex;
  }
}
