/*
 * Turns client upload payloads into records and builds reply texts and request paths, with no file
 * or socket access. Most parsers first cut the payload at its first NUL, then split it by a
 * marker, a line, an INI key or a bar; malformed parts give defaults or nothing rather than
 * errors. PictureBytes reads a little-endian bitmap header, and the test path builders
 * percent-encode the serial.
 */
#include "clientlink/intake_parse.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "clientlink/frame.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"

namespace {

constexpr size_t kPathField = 260;
constexpr int kMaxDevices = 999;
constexpr int kMaxPictureSide = 8192;

// Little-endian: bytes 01 00 00 00 give 1. The caller must hold four bytes from `at`; PictureBytes
// checks 40 first.
uint32_t Read32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// The text of a payload: everything before its first NUL.
std::string TextOf(const std::string& data) { return data.substr(0, data.find('\0')); }

// Line `index` (from 0) of the text, up to its line end, 259 characters at most.
std::string Line(const std::string& text, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    size_t end = text.find('\n', start);
    // A line that does not exist gives "".
    if (end == std::string::npos) return {};
    start = end + 1;
  }
  return CopyCleanText(text.substr(start), kPathField, 0x4C00);
}

}  // namespace

std::optional<int64_t> ParseBufferSize(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  if (*p < '0' || *p > '9') return std::nullopt;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Checking at each digit stops a long digit string before it can overflow.
    if (value > kMaxPayload) return std::nullopt;
  }
  // Zero is refused.
  if (value < 1) return std::nullopt;
  return value;
}

LabelRequest ParseLabelRequest(const std::string& data) {
  std::string text = TextOf(data);
  LabelRequest request;
  size_t marker = text.find(" :::");
  std::string path = text.substr(0, marker);
  // The copies count starts five characters after the marker, past " :::" and one more character:
  // "a\b.lbl :::x2" gives folder "a", file "b.lbl" and 2 copies.
  if (marker != std::string::npos && marker + 5 < text.size()) request.copies = std::atoi(text.c_str() + marker + 5);
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) {
    request.folder = path;
  } else {
    request.folder = path.substr(0, cut);
    request.file = path.substr(cut + 1);
  }
  return request;
}

FileOperation ParseFileOperation(const std::string& data) {
  std::string text = TextOf(data);
  FileOperation op;
  size_t word_end = text.find_first_of(" \t\r\n");
  // COPYFILE anywhere in the first word counts, so "XCOPYFILE" does too.
  if (text.substr(0, word_end).find("COPYFILE") == std::string::npos) return op;
  op.copy = true;
  op.source = Line(text, 1);
  op.destination = Line(text, 2);
  return op;
}

DeviceRequest ParseDeviceRequest(const std::string& data) {
  std::string text = TextOf(data);
  DeviceRequest request;
  std::string arch, os;
  int count = 0;
  GetIniValue(text, "[GENERAL]", "SN", request.serial, 63);
  GetIniValue(text, "[GENERAL]", "ARCH", arch);
  GetIniValue(text, "[GENERAL]", "OS", os);
  GetIniValue(text, "[GENERAL]", "COUNT", count);
  GetIniValue(text, "[GENERAL]", "INJECT_TYPE", request.inject_type);

  static const std::pair<const char*, int> kArchitectures[] = {
      {"x86", 2}, {"x64", 4}, {"ia64", 8}, {"arm32", 16}, {"arm64", 32}};
  // The first name found wins, so an ARCH of "x86_64" gives 2.
  for (const auto& [name, bits] : kArchitectures) {
    if (arch.find(name) != std::string::npos) {
      request.architecture_bits = bits;
      break;
    }
  }
  // "2008R2" is tested before "2008" so that the two are told apart.
  static const std::pair<const char*, int> kSystems[] = {{"Vista", 1}, {"Win7", 2}, {"2008R2", 8}, {"2008", 4},
                                                          {"Win8", 16}, {"2012", 32}, {"Win10", 64}};
  for (const auto& [name, bits] : kSystems) {
    if (os.find(name) != std::string::npos) {
      request.os_bits = bits;
      break;
    }
  }

  // COUNT is held in range: 5000 gives 999 and -3 gives 0.
  if (count < 0) count = 0;
  if (count > kMaxDevices) count = kMaxDevices;
  for (int i = 0; i < count; ++i) {
    DeviceEntry device;
    // Keys are HWID_00, HWID_01 and so on; a missing key is skipped, so fewer devices than COUNT
    // may come back.
    if (GetIniValue(text, "[DEVICES]", FormatText("HWID_%02d", i), device.hardware_id) != 1) continue;
    TrimText(device.hardware_id);
    request.devices.push_back(std::move(device));
  }
  return request;
}

std::string BuildDriverListText(const std::vector<DeviceEntry>& devices) {
  std::string text = "[GENERAL]\n";
  text += FormatText("COUNT      = %d\n", static_cast<int>(devices.size()));
  text += "\n\n[DEVICES]\n";
  for (size_t i = 0; i < devices.size(); ++i) {
    text += FormatText("HWID_%02d    = \"%s\"\n", static_cast<int>(i), devices[i].hardware_id.c_str());
    text += FormatText("DRIVER_%02d  = \"%s\"\n\n", static_cast<int>(i), devices[i].driver_path.c_str());
  }
  return text;
}

std::optional<ProfileQuery> SplitProfileQuery(const std::string& data) {
  std::string text = TextOf(data);
  // The split is at the first colon, so the query keeps any later ones.
  size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  return ProfileQuery{text.substr(0, colon), text.substr(colon + 1)};
}

std::optional<std::string> ExtractMakorMethod(const std::string& output) {
  size_t info = output.find("Info WIPE");
  if (info == std::string::npos) return std::nullopt;
  size_t colon = output.rfind(':');
  // The last colon must lie at or after "Info WIPE" and have two characters after it: "Info WIPE:
  // DoD" gives "DoD".
  if (colon == std::string::npos || colon < info || colon + 2 >= output.size()) return std::nullopt;
  std::string method = CopyCleanText(output.substr(colon + 2), 64, 0x2800);
  if (method.empty()) return std::nullopt;
  return method;
}

SnapshotStatus ParseSnapshotStatus(const std::string& line) {
  SnapshotStatus status;
  std::string text = TextOf(line);
  size_t bar = text.find('|');
  if (bar == std::string::npos) {
    status.text = text;
    return status;
  }
  // "Idle |3 of 5" gives text "Idle", numbers 3 and 5 and word "of"; a bar at the start gives
  // empty text.
  status.text = text.substr(0, bar > 0 ? bar - 1 : 0);
  std::istringstream rest(text.substr(bar + 1));
  rest >> status.first_number >> status.word >> status.second_number;
  if (status.word.size() > 63) status.word.resize(63);
  return status;
}

uint64_t PictureBytes(const std::string& header) {
  // Width, height, bit count and compression are read at offsets 4, 8, 14 and 16 of a 40-byte
  // header.
  if (header.size() < 40 || Read32(header, 0) != 40) return 0;
  int32_t width = static_cast<int32_t>(Read32(header, 4));
  int32_t height = static_cast<int32_t>(Read32(header, 8));
  unsigned bits = static_cast<unsigned char>(header[14]) | static_cast<unsigned char>(header[15]) << 8;
  uint32_t compression = Read32(header, 16);
  if (width < 1 || width > kMaxPictureSide) return 0;
  // A negative height is accepted and counted by its size; zero is refused.
  if (height == 0 || height < -kMaxPictureSide || height > kMaxPictureSide) return 0;
  if ((bits != 16 && bits != 24 && bits != 32) || compression != 0) return 0;
  // Rows are padded to four bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes a row,
  // so height -2 needs 24.
  uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  return stride * static_cast<uint64_t>(height < 0 ? -height : height);
}

bool ValidPictureHeader(const std::string& header, size_t pixel_bytes) {
  const uint64_t bytes = PictureBytes(header);
  // Zero from PictureBytes marks a header that is not accepted.
  return bytes != 0 && bytes <= pixel_bytes;
}

std::string TestDocumentPath(const std::string& account, const std::string& serial) {
  std::string encoded;
  for (unsigned char c : serial) {
    // Unreserved characters stay as they are; any other byte becomes %XX, so a space becomes
    // "%20".
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      encoded += FormatText("%%%02X", c);
    }
  }
  return FormatText("/%s/%s.json", account.c_str(), encoded.c_str());
}

std::string TestDeletePath(const std::string& account, const std::string& document_path,
                           const std::string& access_word) {
  // With no slash, rfind's npos plus one wraps to 0 and the whole path is taken as the file.
  std::string file = document_path.substr(document_path.rfind('/') + 1);
  return FormatText("/%s/delete_file.php", account.c_str()) + FormatText("?FILE=%s&PW=", file.c_str()) + access_word;
}
