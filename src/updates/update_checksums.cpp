#include "updates/update_checksums.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <sstream>

#include "foundation/hosts.h"
#include "foundation/internet.h"
#include "platform/fs.h"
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

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The name below "/software/" of the download server that `address` points at; "" when it
// points elsewhere.
std::string SoftwareName(const std::string& address, const std::string& host) {
  if (host.empty()) return {};
  size_t scheme = address.find("://");
  std::string rest = scheme == std::string::npos ? address : address.substr(scheme + 3);
  const std::string prefix = host + kSoftwareFolder;
  if (rest.size() <= prefix.size() || !fs::EqualsIgnoreCase(rest.substr(0, host.size()), host) ||
      rest.compare(host.size(), std::strlen(kSoftwareFolder), kSoftwareFolder) != 0) {
    return {};
  }
  std::string name = rest.substr(prefix.size());
  return name.substr(0, name.find_first_of("?#"));
}

std::string FetchSums(const std::string& host) {
  std::unique_ptr<InternetRequest> request = OpenURL("http://" + host + kSoftwareFolder + "SHA256SUMS", 0);
  if (!request) return {};
  std::string text;
  char buffer[8192];
  while (text.size() < kMostSumsBytes) {
    int64_t n = request->Read(buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

std::map<std::string, std::string> ParseSha256Sums(const std::string& text) {
  std::map<std::string, std::string> sums;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < kDigestLength + 3 || line[kDigestLength] != ' ') continue;
    const char mode = line[kDigestLength + 1];
    if (mode != ' ' && mode != '*') continue;
    std::string digest = line.substr(0, kDigestLength);
    if (!IsHexDigest(digest)) continue;
    sums.emplace(line.substr(kDigestLength + 2), Lower(digest));
  }
  return sums;
}

std::string KnownSha256(const std::string& address) {
  for (const UpdateRow& row : GetUpdatesSettings().rows) {
    if (row.download == address && !row.sha256.empty()) return row.sha256;
  }
  const std::string host = GetHosts().download_server;
  const std::string name = SoftwareName(address, host);
  if (name.empty()) return {};
  const std::map<std::string, std::string> sums = ParseSha256Sums(FetchSums(host));
  auto found = sums.find(name);
  return found == sums.end() ? std::string() : found->second;
}
