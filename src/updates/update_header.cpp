/*
 * Reads the version out of an update package's 128-byte header, taken from bytes in memory, from
 * the start of a local file, or from the first bytes of a web transfer. All three paths end in
 * ParseUpdateHeader, which passes the bytes through UnscrambleBytes, checks the mark and scans the
 * text after it.
 */
#include "updates/update_header.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/byte_rotation.h"
#include "foundation/internet.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

constexpr char kMark[] = "ZPX4";
constexpr size_t kTextOffset = 4;

}  // namespace

bool ParseUpdateHeader(const unsigned char* bytes, size_t size, UpdateVersion& version) {
  // The version is reset first, so every false return leaves it empty.
  version = UpdateVersion();
  if (bytes == nullptr || size < kUpdateHeaderSize) return false;
  const std::string plain = UnscrambleBytes(std::string(reinterpret_cast<const char*>(bytes), kUpdateHeaderSize));
  if (plain.compare(0, 4, kMark) != 0) return false;
  // The header holds no terminator of its own: the text is scanned in a copy that has one,
  // with the name bounded by that copy.
  char text[kUpdateHeaderSize + 1] = {};
  // The 124 bytes of text go into a zero-filled 129-byte buffer, so the scan always meets a
  // terminator.
  std::memcpy(text, plain.data() + kTextOffset, kUpdateHeaderSize - kTextOffset);
  unsigned long size_field = 0;
  unsigned long first = 0;
  unsigned long second = 0;
  char name[kUpdateHeaderSize + 1] = {};
  int major = 0;
  int minor = 0;
  int build = 0;
  int fields = std::sscanf(text, "%lu %d.%d.%d %lu %lu %128s", &size_field, &major, &minor, &build, &first, &second, name);
  // Only the size and the three version numbers are required: "100 2.5.7" gives 4 fields and the
  // text "2.5.7".
  if (fields < 4) return false;
  version.major = major;
  version.minor = minor;
  version.build = build;
  version.text = FormatText("%d.%d.%d", major, minor, build);
  return true;
}

int ReadUpdateHeader(InternetRequest& request, UpdateVersion& version) {
  char bytes[kUpdateHeaderSize];
  size_t have = 0;
  // A single Read may return fewer bytes than asked, hence the loop; a result of zero or less ends
  // it, and a short count makes the parse fail.
  while (have < sizeof bytes) {
    int64_t n = request.Read(bytes + have, sizeof bytes - have);
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  return ParseUpdateHeader(reinterpret_cast<const unsigned char*>(bytes), have, version) ? 1 : 0;
}

int FindUpdateBytes(const std::string& source, UpdateVersion& version) {
  version = UpdateVersion();
  if (!fs::EndsWithIgnoreCase(source, ".upd")) {
    WriteLog("Not a UPD file.\n", 0);
    return 0;
  }
  if (source.find("://") != std::string::npos) {
    std::unique_ptr<InternetRequest> request = OpenURL(source, 1);
    if (!request) {
      WriteLog("\nFindUpdateBytes: Failed call to InternetOpenURL... reverting to local install... ", 0);
      return 0;
    }
    return ReadUpdateHeader(*request, version);
  }
  std::string bytes;
  // Only the file's first 128 bytes are read; a failed read returns 0 without a log line.
  if (!fs::ReadFileStart(fs::Resolve(source), kUpdateHeaderSize, bytes)) return 0;
  return ParseUpdateHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), version) ? 1 : 0;
}
