// Ftpsock_Put and Ftpsock_Get against real FTP servers on loopback: vsftpd, pyftpdlib with
// its faults, and a responder of exact replies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <random>
#include <thread>

#include "erp/ftp_client.h"
#include "erp/ftp_lock.h"
#include "erp/ftp_peers.h"
#include "foundation/hosts.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

// Seeding with `size` gives the same bytes on every run. The trailing CR/LF mix shows that line
// ends pass through a binary transfer untouched.
std::string RandomBytes(size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xff);
  return bytes + "\r\n\r\r\n";
}

// Returns only the permission bits of `path`, or -1 when stat fails.
int Mode(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

class FtpClientTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetLogFirstWrite();
  }
  std::string Log() { return ReadFile("HBserver.log"); }
  // Defaults to an anonymous login with the password "hb@".
  FtpServer Server(int port, const std::string& user = "anonymous", const std::string& password = "hb@") {
    return FtpServer{"127.0.0.1", port, user, password};
  }
};

TEST_F(FtpClientTest, VsftpdUploadsIntoNewAndExistingFoldersAndDownloadsByteForByte) {
  if (!HaveVsftpd()) GTEST_SKIP();
  VsftpdPeer vsftpd;
  ASSERT_TRUE(vsftpd.Start("ftproot"));
  FtpServer server = Server(vsftpd.port());
  const std::string bytes = RandomBytes(300 * 1024);
  WriteFile("out/dev.xml", bytes);

  // Backslashes in both the folder and the local path act as separators. The file is stored under
  // its own name, then renamed to makor_1.xml, as the STOR/RNFR/RNTO log lines show.
  EXPECT_EQ(Ftpsock_Put(server, "pub", "inbox\\razor", "out\\dev.xml", "a", "makor_1.xml"), kFtpDone) << Log();
  EXPECT_TRUE(ReadFile("ftproot/pub/inbox/razor/makor_1.xml") == bytes);
  EXPECT_FALSE(fs::Exists("ftproot/pub/inbox/razor/dev.xml"));
  std::string protocol = vsftpd.ProtocolLog();
  // Each folder made is followed by SITE chmod 776 on it.
  for (const char* seen : {"\"MKD inbox\"", "\"SITE chmod 776 inbox\"", "\"MKD razor\"", "\"SITE chmod 776 razor\""}) {
    EXPECT_NE(protocol.find(seen), std::string::npos) << seen;
  }
  std::string log = Log();
  for (const char* line : {"\nSTOR dev.xml\n", "\nRNFR dev.xml\n", "\nRNTO makor_1.xml\n", "\nPASV\n",
                           "Passive STOR: ", "start transferring in 1k chunks\n", "\ntransfer complete\n",
                           "\nLogged out of FTP\n\n", "250 Directory successfully changed.\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  // Only PASV is used for the data connection, never EPSV.
  EXPECT_EQ(log.find("EPSV"), std::string::npos);

  // Folders that exist now are entered, not made again inside themselves.
  WriteFile("out/second.xml", "<second/>");
  // The second upload passes a forward-slash folder path to the folders the first one made.
  EXPECT_EQ(Ftpsock_Put(server, "pub", "inbox/razor", "out/second.xml", "b", ""), kFtpDone);
  EXPECT_EQ(ReadFile("ftproot/pub/inbox/razor/second.xml"), "<second/>");
  EXPECT_FALSE(fs::Exists("ftproot/pub/inbox/razor/inbox"));

  std::string name = "makor_1.xml";
  // `name` is passed by reference: it is kept on success and cleared when the file was not
  // fetched.
  EXPECT_EQ(Ftpsock_Get(server, "pub", "inbox/razor", name, "i"), kFtpDone);
  EXPECT_EQ(name, "makor_1.xml");
  EXPECT_TRUE(ReadFile("makor_1.xml") == bytes);

  WriteFile("ftproot/pub/lines.txt", "first\r\nsecond\r\n");
  name = "lines.txt";
  EXPECT_EQ(Ftpsock_Get(server, "pub", "", name, "a"), kFtpDone);
  // An ASCII download turns each CR LF into a blank and a LF: "first\r\n" becomes "first \n".
  EXPECT_EQ(ReadFile("lines.txt"), "first \nsecond \n");

  name = "absent.xml";
  // A missing remote file still returns kFtpDone, but it clears `name` and writes no local file.
  EXPECT_EQ(Ftpsock_Get(server, "pub", "", name, "a"), kFtpDone);
  EXPECT_EQ(name, "");
  EXPECT_FALSE(fs::Exists("absent.xml"));
}

TEST_F(FtpClientTest, MadeFoldersGetMode776) {
  if (!HavePyftpdlib()) GTEST_SKIP();
  fs::CreateDirectories("root");
  Peer peer;
  int port = StartPyftpd(peer, "root", {});
  ASSERT_GT(port, 0);
  WriteFile("dev.xml", "<x/>");
  EXPECT_EQ(Ftpsock_Put(Server(port), "out", "a/b", "dev.xml", "a", ""), kFtpDone);
  EXPECT_EQ(ReadFile("root/out/a/b/dev.xml"), "<x/>");
  // The test folders are expected at mode 0776, matching the SITE chmod 776 sent after each MKD.
  for (const char* folder : {"root/out", "root/out/a", "root/out/a/b"}) EXPECT_EQ(Mode(folder), 0776) << folder;
}

// A folder the server will not make fails the upload instead of storing elsewhere.
TEST_F(FtpClientTest, FolderThatCannotBeMadeIsRefused) {
  if (!HaveVsftpd()) GTEST_SKIP();
  VsftpdPeer vsftpd;
  ASSERT_TRUE(vsftpd.Start("ftproot"));
  WriteFile("dev.xml", "<x/>");
  // The top folder "inbox" does not exist on this vsftpd root and cannot be made, so the upload is
  // refused and nothing is stored at the root or in pub.
  EXPECT_EQ(Ftpsock_Put(Server(vsftpd.port()), "inbox", "", "dev.xml", "a", ""), kFtpRefused);
  EXPECT_FALSE(fs::Exists("ftproot/dev.xml"));
  EXPECT_FALSE(fs::Exists("ftproot/pub/dev.xml"));
}

struct FaultCase {
  const char* name;
  std::vector<std::string> options;
  int result;
  const char* in_log;      // a line the log must hold
  const char* not_in_log;  // a text it must not
};

TEST_F(FtpClientTest, PyftpdlibFaults) {
  if (!HavePyftpdlib()) GTEST_SKIP();
  // Each case gives the pyftpdlib options, the expected result, a log line that must appear and a
  // text that must not.
  const FaultCase cases[] = {
      {"EPSV refused", {"--refuse-epsv"}, kFtpDone, "\nPASV\n", "EPSV"},
      {"PASV names another host", {"--masquerade", "10.0.0.5"}, kFtpDone, "return from 10.0.0.5 to port", nullptr},
      {"STOR refused", {"--refuse-stor"}, kFtpRefused, "553 Could not create file.\n", nullptr},
      {"wrong password", {"--user", "razor", "--password", "Right-Word9"}, kFtpRefused, "\nPASS ****\n",
       "Wrong-Word7"},
  };
  const std::string bytes = RandomBytes(64 * 1024);
  WriteFile("dev.xml", bytes);
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTree("root");
    fs::CreateDirectories("root");
    std::remove("HBserver.log");
    Peer peer;
    int port = StartPyftpd(peer, "root", c.options);
    ASSERT_GT(port, 0);
    // The wrong-password case logs in as razor with Wrong-Word7 while the server expects
    // Right-Word9.
    FtpServer server = c.options[0] == "--user" ? Server(port, "razor", "Wrong-Word7") : Server(port);
    EXPECT_EQ(Ftpsock_Put(server, "", "", "dev.xml", "b", "makor_2.xml"), c.result);
    if (c.result == kFtpDone) {
      EXPECT_TRUE(ReadFile("root/makor_2.xml") == bytes);
    }
    std::string log = Log();
    // The PASS command is logged with its word masked, so the wrong password never appears in the
    // log.
    EXPECT_NE(log.find(c.in_log), std::string::npos) << log;
    if (c.not_in_log != nullptr) {
      EXPECT_EQ(log.find(c.not_in_log), std::string::npos) << log;
    }
  }
}

// pyftpdlib refuses SIZE in ASCII mode; the download must not take that for a missing file.
TEST_F(FtpClientTest, PyftpdlibAsciiDownload) {
  if (!HavePyftpdlib()) GTEST_SKIP();
  fs::CreateDirectories("root");
  WriteFile("root/razor_instruction.xml", "<ErasureMethod>NIST Purge</ErasureMethod>\r\nend\r\n");
  Peer peer;
  int port = StartPyftpd(peer, "root", {});
  ASSERT_GT(port, 0);
  std::string name = "razor_instruction.xml";
  EXPECT_EQ(Ftpsock_Get(Server(port), "", "", name, "a"), kFtpDone);
  EXPECT_EQ(name, "razor_instruction.xml") << Log();
  // The same blank-before-LF conversion applies even though the server refuses SIZE in ASCII mode.
  EXPECT_EQ(ReadFile("razor_instruction.xml"), "<ErasureMethod>NIST Purge</ErasureMethod> \nend \n");
}

// A data connection cut part-way is worth another try, and the next try sends it whole.
TEST_F(FtpClientTest, CutTransferIsRetriedWhole) {
  if (!HavePyftpdlib()) GTEST_SKIP();
  const std::string bytes = RandomBytes(512 * 1024);
  for (bool upload : {true, false}) {
    SCOPED_TRACE(upload ? "upload" : "download");
    RemoveTree("root");
    fs::CreateDirectories("root");
    Peer peer;
    // The helper server is told to cut the data connection after 100000 of the 512 KiB bytes.
    int port = StartPyftpd(peer, "root", {"--cut-after", "100000"});
    ASSERT_GT(port, 0);
    if (upload) {
      WriteFile("dev.xml", bytes);
      // A cut upload reports kFtpRetry, and the next call sends the whole file again.
      EXPECT_EQ(Ftpsock_Put(Server(port), "", "", "dev.xml", "b", ""), kFtpRetry);
      EXPECT_EQ(Ftpsock_Put(Server(port), "", "", "dev.xml", "b", ""), kFtpDone);
      EXPECT_TRUE(ReadFile("root/dev.xml") == bytes);
    } else {
      WriteFile("root/instructions.xml", bytes);
      std::string name = "instructions.xml";
      // A cut download returns kFtpDone but clears `name` and leaves neither the file nor a .part
      // file behind.
      EXPECT_EQ(Ftpsock_Get(Server(port), "", "", name, "b"), kFtpDone);
      EXPECT_EQ(name, "");
      EXPECT_FALSE(fs::Exists("instructions.xml"));
      EXPECT_FALSE(fs::Exists("instructions.xml.part"));
      name = "instructions.xml";
      EXPECT_EQ(Ftpsock_Get(Server(port), "", "", name, "b"), kFtpDone);
      EXPECT_EQ(name, "instructions.xml");
      EXPECT_TRUE(ReadFile("instructions.xml") == bytes);
    }
  }
}

TEST_F(FtpClientTest, RealFtpsWhenTheServerAsksForTls) {
  if (!HavePyftpdlib()) GTEST_SKIP();
  ASSERT_TRUE(MakeTestCertificate());
  // CA_BUNDLE points at the test certificate so the TLS connection to the server can be verified.
  WriteFile("config/hosts.ini", "[TLS]\nCA_BUNDLE = \"cert.pem\"\n");
  LoadHosts();
  fs::CreateDirectories("root");
  Peer peer;
  int port = StartPyftpd(peer, "root", {"--tls", "cert.pem", "key.pem"});
  ASSERT_GT(port, 0);
  WriteFile("dev.xml", "<secret/>");
  EXPECT_EQ(Ftpsock_Put(Server(port, "anonymous", "Tls-Word3"), "", "", "dev.xml", "a", ""), kFtpDone) << Log();
  EXPECT_EQ(ReadFile("root/dev.xml"), "<secret/>");
  std::string log = Log();
  // The server's 534 reply leads the client to send AUTH TLS and then log in, and the password
  // never reaches the log.
  EXPECT_NE(log.find("534 Policy requires SSL.\n"), std::string::npos);
  EXPECT_NE(log.find("\nAUTH TLS\n"), std::string::npos);
  EXPECT_EQ(log.find("Tls-Word3"), std::string::npos);
  // Emptying hosts.ini and reloading drops the CA bundle for later tests.
  WriteFile("config/hosts.ini", "");
  LoadHosts();
}

struct ResponderCase {
  const char* name;
  std::vector<std::string> options;
  int result;
  const char* in_log;
  const char* not_sent;  // a command the responder must never have received
};

TEST_F(FtpClientTest, ExactReplies) {
  if (!HavePyftpdlib()) GTEST_SKIP();
  // A 120 greeting means retry before USER is sent. A 534 or 421 answer to USER means refused
  // before PASS. Multi-line replies end only at the line starting with the code and a blank, so
  // inner lines such as " 250 inside" do not end them.
  const ResponderCase cases[] = {
      {"greeting 120", {"--greeting", "120 Service ready in 5 minutes."}, kFtpRetry,
       "120 Service ready in 5 minutes.\n", "USER"},
      {"534 to USER", {"--reply", "USER=534 Policy requires SSL."}, kFtpRefused, "534 Policy requires SSL.\n", "PASS"},
      {"421 TLS to USER", {"--reply", "USER=421 Use TLS please."}, kFtpRefused, "Doing TLS login via 534\n", "PASS"},
      {"multi-line replies",
       {"--greeting", "220-Welcome|  an inner line without a code|220 Ready.", "--reply",
        "USER=331-Password|please|331 Go on.", "--reply", "CWD=250-Changed| 250 inside|250 OK.", "--content",
        "whole file"},
       kFtpDone, "250 OK.\n", nullptr},
  };
  for (const ResponderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("commands.txt");
    Peer peer;
    int port = StartResponder(peer, "commands.txt", c.options);
    ASSERT_GT(port, 0);
    std::string name = "answer.xml";
    // Every case downloads answer.xml from folder "inbox" in binary mode, and the log must hold
    // the given reply.
    EXPECT_EQ(Ftpsock_Get(Server(port), "inbox", "", name, "b"), c.result) << Log();
    EXPECT_NE(Log().find(c.in_log), std::string::npos);
    peer.Stop();
    std::string commands = fs::Exists("commands.txt") ? ReadFile("commands.txt") : "";
    if (c.not_sent != nullptr) {
      EXPECT_EQ(commands.find(c.not_sent), std::string::npos) << commands;
    }
    // Only the multi-line case succeeds, and its content option becomes the downloaded file.
    if (c.result == kFtpDone) {
      EXPECT_EQ(name, "answer.xml");
      EXPECT_EQ(ReadFile("answer.xml"), "whole file");
    }
  }
}

// libcurl would replace a lost control connection with a fresh login in the top folder;
// the upload must not go on there.
TEST_F(FtpClientTest, LostControlConnectionStopsTheUpload) {
  if (!HavePyftpdlib()) GTEST_SKIP();
  Peer peer;
  int port = StartResponder(peer, "commands.txt",
                            {"--reply", "CWD=550 No such folder.", "--reply", "MKD=257 Made.", "--close-after", "MKD"});
  ASSERT_GT(port, 0);
  WriteFile("dev.xml", "<x/>");
  EXPECT_EQ(Ftpsock_Put(Server(port), "inbox", "", "dev.xml", "a", ""), kFtpRetry);
  peer.Stop();
  std::string commands = ReadFile("commands.txt");
  // The responder saw the MKD but never a STOR, so nothing was stored after the connection
  // dropped.
  EXPECT_NE(commands.find("MKD inbox"), std::string::npos) << commands;
  EXPECT_EQ(commands.find("STOR"), std::string::npos) << commands;
}

TEST_F(FtpClientTest, NothingListeningIsRetriedAfterElevenAttempts) {
  // Shrinking the sleep scale keeps eleven connect attempts quick. It is set back to 1 so later
  // tests wait normally.
  SetSleepScale(0.01);
  int port = TestPorts();
  WriteFile("dev.xml", "<x/>");
  EXPECT_EQ(Ftpsock_Put(Server(port), "", "", "dev.xml", "a", ""), kFtpRetry);
  SetSleepScale(1);
  std::string log = Log();
  // Attempts are numbered in the log: the first and the eleventh appear, and no twelfth.
  EXPECT_NE(log.find("1) Could not connect to 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos);
  EXPECT_NE(log.find("11) Could not connect to 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos);
  EXPECT_EQ(log.find("12) Could not"), std::string::npos);
}

// A transfer that cannot have the lock in time does not run at all.
TEST_F(FtpClientTest, LockTimeOutRunsNoTransfer) {
  int port = TestPorts();
  WriteFile("dev.xml", "<x/>");
  // Another transfer holds the lock until this one has given up.
  std::promise<void> held;
  std::promise<void> done;
  // This thread holds FtpLock until `done` is set. Waiting on `held` makes sure the lock is taken
  // before the upload starts.
  std::thread other([&] {
    std::lock_guard<std::timed_mutex> lock(FtpLock());
    held.set_value();
    done.get_future().wait();
  });
  held.get_future().wait();
  // The upload gives up waiting for the lock with kFtpRetry and never tries to connect.
  EXPECT_EQ(Ftpsock_Put(Server(port), "", "", "dev.xml", "a", ""), kFtpRetry);
  done.set_value();
  other.join();
  std::string log = Log();
  EXPECT_NE(log.find("waiting for the FTP lock"), std::string::npos);
  EXPECT_EQ(log.find("Could not connect"), std::string::npos);
}

// A line end inside a name would smuggle a second command onto the control connection.
TEST_F(FtpClientTest, NamesWithControlCharactersAreRefusedBeforeConnecting) {
  int port = TestPorts();
  WriteFile("dev.xml", "<x/>");
  // A CR LF in either the folder or the remote name is refused before any connection is attempted.
  EXPECT_EQ(Ftpsock_Put(Server(port), "in\r\nDELE x", "", "dev.xml", "a", ""), kFtpRefused);
  EXPECT_EQ(Ftpsock_Put(Server(port), "", "", "dev.xml", "a", "new\r\nDELE x"), kFtpRefused);
  EXPECT_EQ(Log().find("Could not connect"), std::string::npos);
}

}  // namespace
