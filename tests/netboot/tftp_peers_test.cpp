// Real TFTP clients against the server: curl, the tftp-hpa client and atftp.
#include <functional>

#include "platform/process.h"
#include "tftp_fixture.h"

namespace {

class TftpPeersTest : public TftpServerTest {
 protected:
  void SetUp() override {
    TftpServerTest::SetUp();
    // 64 MiB at 512-byte blocks is 131072 blocks, so a transfer at that size must carry block
    // numbers past 65535.
    WriteFile("TFTP/x64/sources/big.bin", Noise(64 * 1024 * 1024, 9));
    StartServer();
  }
  std::string Port() { return std::to_string(server_->Port()); }
};

struct Peer {
  const char* name;
  std::function<std::vector<std::string>(const std::string& port, const std::string& file)> argv;
};

// The clients negotiate differently: curl asks for 1468-byte blocks, tftp-hpa is given no options,
// and atftp asks for 1428-byte blocks and a window of 8.
const Peer kPeers[] = {
    {"curl", [](const std::string& port, const std::string& file) {
       return std::vector<std::string>{"curl", "-s", "-S", "--max-time", "60", "--tftp-blksize", "1468", "-o",
                                       "out.bin", "tftp://127.0.0.1:" + port + "/" + file};
     }},
    {"tftp-hpa", [](const std::string& port, const std::string& file) {
       return std::vector<std::string>{"tftp", "-m", "octet", "127.0.0.1", port, "-c", "get", file, "out.bin"};
     }},
    {"atftp", [](const std::string& port, const std::string& file) {
       return std::vector<std::string>{"atftp", "--option", "blksize 1428", "--option", "windowsize 8", "-g", "-r",
                                       file, "-l", "out.bin", "127.0.0.1", port};
     }},
};

TEST_F(TftpPeersTest, PeersDownloadSmallAndLargeFilesIdentically) {
  for (const Peer& peer : kPeers) {
    for (const char* file : {"TFTP/x64/pxeboot.n12", "TFTP/x64/sources/big.bin"}) {
      // Removed first so that a failed download cannot pass on the previous file.
      std::remove("out.bin");
      SpawnResult r = RunProcess(peer.argv(Port(), file), 90000, "peer.txt");
      EXPECT_EQ(r.exit_code, 0) << peer.name << " " << file << ": " << ReadFile("peer.txt");
      // Compared byte for byte with the same file read from the folder.
      EXPECT_TRUE(ReadFile("out.bin") == ReadFile(file)) << peer.name << " " << file;
    }
  }
  EXPECT_TRUE(WaitIdle());
  // The last report is big.bin's completed line, its path padded to the status width.
  EXPECT_EQ(Statuses().back(), "TFTP\\x64\\sources\\big.bin" + std::string(12, ' ') + "   100%");
}

TEST_F(TftpPeersTest, PeersAreRefusedPathsOutsideTheTftpTree) {
  for (const Peer& peer : kPeers) {
    // Paths outside the tree, reached directly and by .. steps out of TFTP.
    for (const char* file : {"config/login.pass", "TFTP/../config/login.pass", "TFTP/x64/../../config/login.pass"}) {
      std::remove("out.bin");
      // The exit code is not checked; only that out.bin never holds the secret.
      RunProcess(peer.argv(Port(), file), 30000, "peer.txt");
      EXPECT_NE(ReadFile("out.bin"), "secret") << peer.name << " " << file;
    }
  }
  // The log records an ERROR 2 with its Access violation text.
  EXPECT_NE(Log().find("-> 2 || Access violation"), std::string::npos);
}

}  // namespace
