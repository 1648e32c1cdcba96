// The stand-in marketplaces (tests/pricing/market_peer.py) on a loopback port of their own,
// and the config/hosts.ini that points the connection test and both stores at them.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "support/peer_process.h"
#include "support/test_ports.h"

class MarketPeer {
 public:
  static constexpr const char* kAppId = "Bench-App-PRD-7";

  // Starts the stand-in, its request lines appended to `request_log`; false when it did not
  // come up on the port it was given.
  bool Start(const std::string& request_log) {
    request_log_ = request_log;
    const int port = TestPorts(1);
    if (port <= 0) return false;
    port_ = peer_.Start({"python3", std::string(HB_SOURCE_DIR) + "/tests/pricing/market_peer.py", "--log", request_log,
                         "--port", std::to_string(port)},
                        "READY ");
    return port_ == std::to_string(port);
  }
  void Stop() { peer_.Stop(); }

  // The request lines the stand-in got besides the connection test's, without " HTTP/1.1".
  std::vector<std::string> Requests() const {
    std::vector<std::string> lines;
    std::ifstream in(request_log_);
    for (std::string line; std::getline(in, line);) {
      if (line.find("/software/HTTP_TEST.txt") != std::string::npos) continue;
      lines.push_back(line.substr(0, line.rfind(" HTTP/")));
    }
    return lines;
  }

  const std::string& Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + port_; }

  // The [HOSTS] and [MARKET] sections: both stores at `market` and the connection test at
  // `download` (each the stand-in when empty), the eBay application `appid`.
  std::string HostsIni(const std::string& market = "", const std::string& appid = kAppId,
                       const std::string& download = "") const {
    const std::string stores = market.empty() ? Host() : market;
    return "[HOSTS]\r\nDOWNLOAD_SERVER = \"" + (download.empty() ? Host() : download) + "\"\r\nEBAY = \"" + stores +
           "\"\r\nNEWEGG = \"" + stores + "\"\r\n[MARKET]\r\nEBAY_APPID = \"" + appid + "\"\r\n";
  }

 private:
  Peer peer_;
  std::string port_;
  std::string request_log_;
};

// market.ini switching systems on at the stores given.
inline std::string MarketIniSystems(bool ebay, bool newegg) {
  auto store = [](const char* name, bool on) {
    return std::string("[") + name + "]\r\nPRICE_SYS      = " + (on ? "1" : "0") +
           " \r\nPRICE_MB       = 0 \r\nPRICE_CPU      = 0 \r\nPRICE_MEM      = 0 \r\nPRICE_HDD      = 0 \r\n\r\n";
  };
  return store("EBay", ebay) + store("NewEgg", newegg);
}
