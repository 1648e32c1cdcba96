#include "netboot/port_blocker.h"

#include <stdlib.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include "netboot/net_text.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace {

constexpr size_t kTableLimit = 63900;
constexpr int64_t kSsTimeoutMs = 10000;

// Whether a local address column ("10.100.1.2:67", "0.0.0.0%eth1:67", "*:67",
// "[::]:67") names a socket that a bind of `port` on `address` and `device` collides with.
bool Conflicts(const std::string& local, const std::string& address, const std::string& device, uint16_t port) {
  const size_t colon = local.rfind(':');
  if (colon == std::string::npos || local.substr(colon + 1) != std::to_string(port)) return false;
  std::string host = local.substr(0, colon);
  std::string bound_device;
  const size_t percent = host.find('%');
  if (percent != std::string::npos) {
    bound_device = host.substr(percent + 1);
    host.resize(percent);
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const bool same_host = host == address || host == "0.0.0.0" || host == "*" || host == "::" ||
                         host == "::ffff:" + address;
  return same_host && (bound_device.empty() || device.empty() || bound_device == device);
}

// The first program of a `users:(("name",pid=...),...)` column other than ss itself. A
// child this program is starting (another lookup's ss, say) holds copies of its descriptors
// until its exec closes them, and shows up beside the holder meanwhile, named "" or "ss".
// "" when there is no other.
std::string ProgramName(const std::string& line) {
  size_t at = line.find("users:(");
  while (at != std::string::npos) {
    const size_t open = line.find("(\"", at);
    if (open == std::string::npos) return {};
    const size_t close = line.find('"', open + 2);
    if (close == std::string::npos) return {};
    std::string name = line.substr(open + 2, close - open - 2);
    if (!name.empty() && name != "ss") return name;
    at = close + 1;
  }
  return {};
}

}  // namespace

std::string PortBlockerInSocketTable(const std::string& table, const std::string& address,
                                     const std::string& interface_name, uint16_t port) {
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> columns;
    std::string column;
    while (columns.size() < 4 && fields >> column) columns.push_back(column);
    if (columns.size() < 4 || !Conflicts(columns[3], address, interface_name, port)) continue;
    const std::string name = ProgramName(line);
    if (!name.empty()) return CutText(name, 259);
  }
  return {};
}

std::string FindPortBlocker(const std::string& address, const std::string& interface_name, uint16_t port) {
  fs::CreateDirectories("Temp");
  std::string output = fs::Resolve("Temp") + "/hb_XXXXXX.txt";
  const int fd = ::mkstemps(output.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  SpawnResult r = RunProcess({"ss", "-H", "-u", "-a", "-n", "-p"}, kSsTimeoutMs, output);
  std::string table;
  const bool read = r.started && fs::ReadText(output, table);
  ::remove(output.c_str());
  if (!read) return {};
  if (table.size() > kTableLimit) table.resize(kTableLimit);
  return PortBlockerInSocketTable(table, address, interface_name, port);
}
