/*
 * Settles the SHA-256 that a download must match. The Updates.ini row with the same address wins
 * when it carries a digest. Otherwise, for an address below "/software/" of the download server,
 * SHA256SUMS is fetched and checked against its announced length. The list is then parsed into a
 * name-to-digest map, which is looked up by the name after "/software/". The answer is false only
 * when a list exists but cannot be read whole.
 */
#include "updates/update_checksums.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <sstream>

#include "foundation/hosts.h"
#include "foundation/internet.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"
#include "updates/patient_header.h"
#include "updates/updates_settings.h"

namespace {

constexpr size_t kDigestLength = 64;
constexpr const char* kSoftwareFolder = "/software/";
// A list of every file the server offers stays far below this.
constexpr size_t kMostSumsBytes = 1u << 20;

bool IsHexDigest(const std::string& text) {
  if (text.size() != kDigestLength) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The name below "/software/" of the download server that `address` points at; "" when it
// points elsewhere.
std::string SoftwareName(const std::string& address, const std::string& host) {
  if (host.empty()) return {};
  size_t scheme = address.find("://");
  std::string rest = scheme == std::string::npos ? address : address.substr(scheme + 3);
  const std::string prefix = host + kSoftwareFolder;
  // The host compares with case ignored but "/software/" exactly, and the size test requires at
  // least one character after the prefix.
  if (rest.size() <= prefix.size() || !fs::EqualsIgnoreCase(rest.substr(0, host.size()), host) ||
      rest.compare(host.size(), std::strlen(kSoftwareFolder), kSoftwareFolder) != 0) {
    return {};
  }
  std::string name = rest.substr(prefix.size());
  // A query or fragment is cut off, so "a.wim?x=1" looks up "a.wim".
  return name.substr(0, name.find_first_of("?#"));
}

enum class Sums { kRead, kNone, kFailed };

// Reads the server's list into `text`: kNone when it has none (404), kFailed (logged) when
// it could not be read whole.
Sums FetchSums(const std::string& host, std::string& text) {
  const std::string url = "http://" + host + kSoftwareFolder + "SHA256SUMS";
  long status = 0;
  std::unique_ptr<InternetRequest> request = OpenURL(url, 0, &status);
  if (!request) {
    // A 404 means the server keeps no list, which is not a failure; any other failed open is one.
    if (status == 404) return Sums::kNone;
    WriteLogF(0, "SHA256SUMS could not be fetched (status %ld): downloads are refused unchecked\n", status);
    return Sums::kFailed;
  }
  const int64_t announced = ContentLength(*request);
  switch (ReadBody(*request, kMostSumsBytes, text)) {
    case BodyRead::kWhole:
      break;
    case BodyRead::kBroken:
      WriteLogF(0, "SHA256SUMS broke off after %zu bytes: downloads are refused unchecked\n", text.size());
      return Sums::kFailed;
    case BodyRead::kTooLarge:
      WriteLogF(0, "SHA256SUMS is larger than %zu bytes: downloads are refused unchecked\n", kMostSumsBytes);
      return Sums::kFailed;
  }
  // A negative length means none was announced, so only the read limit applies; otherwise a size
  // mismatch fails, e.g. 4096 bytes read of 5000 announced.
  if (announced >= 0 && static_cast<int64_t>(text.size()) != announced) {
    WriteLogF(0, "SHA256SUMS came short (%zu of %lld bytes): downloads are refused unchecked\n", text.size(),
              static_cast<long long>(announced));
    return Sums::kFailed;
  }
  return Sums::kRead;
}

}  // namespace

std::map<std::string, std::string> ParseSha256Sums(const std::string& text) {
  std::map<std::string, std::string> sums;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The shortest accepted line is 67 characters: 64 hex digits, a blank, the mode character and
    // at least one name character.
    if (line.size() < kDigestLength + 3 || line[kDigestLength] != ' ') continue;
    const char mode = line[kDigestLength + 1];
    if (mode != ' ' && mode != '*') continue;
    std::string digest = line.substr(0, kDigestLength);
    if (!IsHexDigest(digest)) continue;
    // emplace keeps the first digest when a name repeats; the name keeps its case and blanks, and
    // only the digest is lowered.
    sums.emplace(line.substr(kDigestLength + 2), LowerCase(digest));
  }
  return sums;
}

bool KnownSha256(const std::string& address, std::string& digest) {
  digest.clear();
  for (const UpdateRow& row : GetUpdatesSettings().rows) {
    // The address must match exactly, and a row without a digest does not end the search, so a
    // later row with the same address can still supply one.
    if (row.download == address && !row.sha256.empty()) {
      digest = row.sha256;
      return true;
    }
  }
  const std::string host = GetHosts().download_server;
  const std::string name = SoftwareName(address, host);
  if (name.empty()) return true;
  std::string text;
  switch (FetchSums(host, text)) {
    case Sums::kNone: return true;
    case Sums::kFailed: return false;
    case Sums::kRead: break;
  }
  const std::map<std::string, std::string> sums = ParseSha256Sums(text);
  auto found = sums.find(name);
  // A name missing from the list leaves the digest empty but still answers true.
  if (found != sums.end()) digest = found->second;
  return true;
}
