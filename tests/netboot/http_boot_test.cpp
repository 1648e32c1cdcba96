// HTTP boot against curl: cached files, files from disk, the Apple mark, refusals, and the
// limits that keep one host from holding the server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "foundation/log.h"
#include "netboot/http_boot.h"
#include "netboot/netboot_metrics.h"
#include "netboot/tftp_cache.h"
#include "platform/process.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// Each test gets a temporary folder with a small TFTP tree, cached by TFTP_CacheFiles, and a
// running server on a free port.
class HttpBootTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetLogFirstWrite();
    WriteFile("TFTP/x64/Boot/boot.sdi", "sdi bytes");
    WriteFile("TFTP/x64/Boot/BCD", "bios bcd");
    WriteFile("TFTP/x64/Boot/BCD.efi", "efi bcd");
    WriteFile("TFTP/x86/Boot/Fonts/wgl4_boot.ttf", "font");
    WriteFile("TFTP/x64/wimboot", "wimboot from disk");
    // The file is 32 MiB, large enough that a rate-limited download cannot finish within a second.
    WriteFile("TFTP/x64/sources/boot_10_x64.wim", std::string(32 * 1024 * 1024, 'w'));
    // This file lies outside the TFTP tree and is the target of the escape tests.
    WriteFile("config/login.pass", "secret");
    TFTP_CacheFiles(folder_, images_);
    StartServer(Settings());
  }

  HttpBootSettings Settings() {
    HttpBootSettings settings;
    settings.address = "127.0.0.1";
    // Port 0 lets the system choose a port, and Port() reports the one bound.
    settings.port = 0;
    settings.root = folder_;
    settings.images = images_;
    return settings;
  }

  // Starts the server anew with `settings`; hosts 127.0.0.1 and 127.0.0.20 have entries.
  void StartServer(const HttpBootSettings& settings) {
    // The old server is stopped and joined before the new one is made.
    if (server_) {
      server_->RequestStop();
      server_->Join(std::chrono::seconds(5));
    }
    // The callback is called with the IP query value, and each call is recorded. It returns 255
    // for the two known hosts and 0 for others, which selects bcd.efi over BCD in the tests below.
    server_ = std::make_unique<HttpBootServer>(settings, [this](const std::string& ip) {
      std::lock_guard<std::mutex> lock(mutex_);
      marked_.push_back(ip);
      return ip == "127.0.0.1" || ip == "127.0.0.20" ? 255 : 0;
    });
    ASSERT_TRUE(server_->Start());
  }

  // A TCP connection to the server from `from` that sends nothing; -1 when it failed.
  int Connect(const std::string& from) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &a.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server_->Port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to a 127.0.0.x source makes the server see that address as the peer.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  std::vector<std::string> Marked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return marked_;
  }
  void TearDown() override {
    server_->RequestStop();
    server_->Join(std::chrono::seconds(5));
    TempFolderTest::TearDown();
  }

  // "status content-type:body" of one curl request.
  std::string Get(const std::string& path, std::vector<std::string> extra = {}) {
    // -w writes the status and content type to stdout, which is captured in code.txt, while the
    // body goes to out.bin.
    std::vector<std::string> argv = {"curl", "-s", "--max-time", "10", "-o", "out.bin", "-w",
                                     "%{http_code} %{content_type}"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(server_->Port()) + path);
    // out.bin is removed first so that a failed request yields an empty body instead of the
    // previous one.
    std::remove("out.bin");
    RunProcess(argv, 20000, "code.txt");
    return ReadFile("code.txt") + ":" + ReadFile("out.bin");
  }

  TftpImages images_{"boot_10_x86.wim", "boot_10_x64.wim", "boot_11_arm64.wim"};
  ScriptedConsole console_;
  std::unique_ptr<HttpBootServer> server_;
  // Guards marked_, which the callback appends to from server threads.
  std::mutex mutex_;
  std::vector<std::string> marked_;
};

TEST_F(HttpBootTest, ServesCachedAndDiskFilesAndMarksAppleClients) {
  EXPECT_EQ(Get("/Boot/boot.sdi"), "200 application/octet-stream:sdi bytes");
  EXPECT_EQ(Get("/Boot/BCD"), "200 application/octet-stream:bios bcd");
  // With IP matching the source, the callback is asked, and its 255 selects the EFI BCD.
  EXPECT_EQ(Get("/Boot/BCD?IP=127.0.0.1"), "200 application/octet-stream:efi bcd");
  EXPECT_EQ(Get("/Boot/Fonts/wgl4_boot.ttf"), "200 application/octet-stream:font");
  EXPECT_EQ(Get("/wimboot"), "200 application/octet-stream:wimboot from disk");
  EXPECT_EQ(Get("/sources/boot.wim?IP=127.0.0.1").size(), std::string("200 application/octet-stream:").size() + 32 * 1024 * 1024);
  // An IP that is not an address never reaches the callback, so the BIOS file is served.
  EXPECT_EQ(Get("/Boot/BCD?IP=not-an-address"), "200 application/octet-stream:bios bcd");
  EXPECT_EQ(Marked(), (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
}

TEST_F(HttpBootTest, OnlyTheAddressARequestComesFromIsMarked) {
  EXPECT_EQ(Get("/Boot/BCD?IP=127.0.0.20"), "200 application/octet-stream:bios bcd");
  EXPECT_EQ(Marked(), std::vector<std::string>{});
  EXPECT_EQ(Get("/Boot/BCD?IP=127.0.0.20", {"--interface", "127.0.0.20"}), "200 application/octet-stream:efi bcd");
  EXPECT_EQ(Marked(), std::vector<std::string>{"127.0.0.20"});
}

TEST_F(HttpBootTest, OneHostCannotHoldMoreThanItsShareOfConnections) {
  HttpBootSettings settings = Settings();
  settings.threads = 1;  // connections are then taken in the order they came
  settings.per_address_limit = 2;
  StartServer(settings);
  int first = Connect("127.0.0.1");
  int second = Connect("127.0.0.1");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // Two idle connections fill this host's share, so curl gets no answer and reports 000.
  EXPECT_EQ(Get("/Boot/boot.sdi").substr(0, 3), "000");
  // Another source address still has its own share.
  EXPECT_EQ(Get("/Boot/boot.sdi", {"--interface", "127.0.0.20"}), "200 application/octet-stream:sdi bytes");
  ::close(first);
  ::close(second);
  std::string answer;
  // The server may see the closes late, so the request is retried up to 100 times.
  for (int i = 0; i < 100 && answer.rfind("200", 0) != 0; ++i) answer = Get("/Boot/boot.sdi");
  EXPECT_EQ(answer, "200 application/octet-stream:sdi bytes");
}

TEST_F(HttpBootTest, ASilentConnectionIsClosed) {
  HttpBootSettings settings = Settings();
  settings.idle_timeout_seconds = 1;
  StartServer(settings);
  int fd = Connect("127.0.0.1");
  ASSERT_GE(fd, 0);
  pollfd p{fd, POLLIN, 0};
  char byte;
  // If the socket turns readable within 20 s and recv gives 0 or an error, the server closed the
  // idle socket.
  bool closed = ::poll(&p, 1, 20000) == 1 && ::recv(fd, &byte, 1, 0) <= 0;
  ::close(fd);
  EXPECT_TRUE(closed) << "the server kept a connection that sent nothing";
}

TEST_F(HttpBootTest, RefusesMissingFilesOtherVerbsAndEscapes) {
  // A request without IP has architecture 0, which maps to boot_10_x86.wim.
  EXPECT_EQ(Get("/sources/boot.wim"), "404 text/html:Not found\n");  // no x86 image in this tree
  EXPECT_EQ(Get("/Boot/BCD", {"-X", "DELETE"}).substr(0, 4), "503 ");
  EXPECT_EQ(Get("/Boot/BCD", {"--data-binary", "posted"}).substr(0, 4), "503 ");
  // --path-as-is keeps curl from folding the dot segments, so the server sees them as sent.
  EXPECT_EQ(Get("/Boot/../../config/login.pass", {"--path-as-is"}).substr(0, 4), "404 ");
  EXPECT_EQ(Get("/Boot/%2e%2e/%2e%2e/config/login.pass", {"--path-as-is"}).substr(0, 4), "404 ");
  EXPECT_EQ(Get("/config/login.pass").substr(0, 4), "404 ");
}

TEST_F(HttpBootTest, AnswersAreCountedByStatus) {
  struct Case {
    std::string path;
    std::vector<std::string> extra;
    int status;
  } cases[] = {
      {"/Boot/boot.sdi", {}, 200},
      {"/wimboot", {}, 200},
      {"/sources/boot.wim", {}, 404},
      {"/Boot/BCD", {"-X", "DELETE"}, 503},
  };
  const auto& counters = GetNetbootMetrics().http_boot;
  for (const Case& c : cases) {
    std::vector<uint64_t> before;
    // counters runs parallel to kHttpBootStatuses, and each request must raise exactly the counter
    // of its own status.
    for (const metrics::Counter& counter : counters) before.push_back(counter.Value());
    EXPECT_EQ(Get(c.path, c.extra).substr(0, 3), std::to_string(c.status)) << c.path;
    for (size_t i = 0; i < counters.size(); ++i) {
      EXPECT_EQ(counters[i].Value() - before[i], kHttpBootStatuses[i] == c.status ? 1u : 0u) << c.path;
    }
  }
}

TEST_F(HttpBootTest, AClientThatDropsItsDownloadDoesNotStopTheServer) {
  // At 1 MB/s with a 1 s limit, curl quits partway through the 32 MiB file.
  RunProcess({"curl", "-s", "--limit-rate", "1M", "--max-time", "1", "-o", "/dev/null",
              "http://127.0.0.1:" + std::to_string(server_->Port()) + "/sources/boot.wim?IP=10.100.1.20"},
             10000);
  EXPECT_EQ(Get("/Boot/boot.sdi"), "200 application/octet-stream:sdi bytes");
}

}  // namespace
