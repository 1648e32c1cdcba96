// The download tests' web server: tests/support/http_peer.py serving the folder "web" on
// loopback, with config/hosts.ini naming it as the download server.
#pragma once

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <ctime>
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
  // Three whole chunks of a transfer, then the connection breaks.
  static constexpr int kDropAfter = 98304;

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
  // Dates a file at noon of 12 March 2025, local time (or UTC), so that the Last-Modified the
  // web server sends for it shows as "03/12/2025" where that time zone is in force.
  static void DateFile(const std::string& path, bool utc = false) {
    std::tm noon{};
    noon.tm_year = 2025 - 1900;
    noon.tm_mon = 2;
    noon.tm_mday = 12;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const struct timespec times[2] = {{utc ? timegm(&noon) : std::mktime(&noon), 0},
                                      {utc ? timegm(&noon) : std::mktime(&noon), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }
  static std::string Sha256Of(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) hex += FormatText("%02x", digest[i]);
    return hex;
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
