// The download tests' web server: tests/support/http_peer.py serving the folder "web" on
// loopback, with config/hosts.ini naming it as the download server.
#pragma once

#include <string>

#include "foundation/hosts.h"
#include "foundation/internet.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "support/peer_process.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

class UpdatePeerTest : public TempFolderTest {
 protected:
  static constexpr int kDropAfter = 50000;

  void SetUp() override {
    TempFolderTest::SetUp();
    SetSleepScale(0.01);
    ResetInternetAccess();
    fs::CreateDirectories("web");
    port_ = std::atoi(
        web_.Start({"python3", HttpPeerScript(), "--root", "web", "--drop-after", std::to_string(kDropAfter)}, "READY ")
            .c_str());
    ASSERT_GT(port_, 0);
    WriteFile("config/hosts.ini", "[HOSTS]\nDOWNLOAD_SERVER = \"127.0.0.1:" + std::to_string(port_) + "\"\n");
    LoadHosts();
    TestForInternetConnection(true);
  }
  void TearDown() override {
    web_.Stop();
    ResetInternetAccess();
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }

  std::string Address(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string Log() { return ReadFile("HBserver.log"); }
  std::string Requests() { return ReadFile("web/requests.log"); }

  // Bytes that differ from place to place, so a misplaced piece shows.
  static std::string Pattern(size_t size, int seed = 0) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251 + static_cast<size_t>(seed)) % 256);
    return bytes;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  ScriptedConsole console_;
  Peer web_;
  int port_ = 0;
};
