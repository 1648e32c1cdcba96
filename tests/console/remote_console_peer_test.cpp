// The console on a bench-floor address, with the real server in a network namespace of the
// test's own (a veth pair, one end with 10.77.x.1/24) and curl and openssl as the peers: only on
// loopback while Administrator still has the shipped password, then HTTPS only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <regex>
#include <string>

#include "platform/fs.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

constexpr int kPort = 8443;
constexpr const char* kNewPassword = "Bench-Floor-19";

class RemoteConsolePeerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "a network namespace of the test's own needs root (ip netns)";
    std::string name = "hbcon" + std::to_string(::getpid());
    address_ = "10.77." + std::to_string(::getpid() % 250 + 1) + ".1";
    Shell("ip netns del " + name + " 2>/dev/null");  // a leftover of an ended run with this id
    ASSERT_EQ(Shell("ip netns add " + name), 0);
    namespace_ = name;
    const std::string in = "ip -n " + name + " ";
    ASSERT_EQ(Shell(in + "link set lo up && " + in + "link add hbcon0 type veth peer name hbcon1 && " + in + "addr add " +
                    address_ + "/24 dev hbcon0 && " + in + "link set hbcon0 up && " + in + "link set hbcon1 up"),
              0);
  }

  void TearDown() override {
    StopServer();
    if (!namespace_.empty()) Shell("ip netns del " + namespace_);
    TempFolderTest::TearDown();
  }

  static int Shell(const std::string& command) {
    std::string out;
    return RunCommand(command, out);
  }

  // The real server in the namespace with its console on the bench-floor address; returns
  // once it says where its console is (or that it has none).
  void StartServer() { StartServer(address_); }
  void StartServer(const std::string& address) {
    for (const char* name : {"HBserver.log", "server.out", "server.err"}) ::unlink(name);
    const std::string binary = std::string(HB_BINARY_DIR) + "/src/hbserver";
    const std::string console = address + ":" + std::to_string(kPort);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      ::dup2(::open("server.out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 1);
      ::dup2(::open("server.err", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 2);
      ::setenv("HB_SLEEP_SCALE", "0.1", 1);
      ::execlp("ip", "ip", "netns", "exec", namespace_.c_str(), binary.c_str(), "--console", console.c_str(),
               "--folder", folder_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(WaitUntil([&] { return Log().find("Console at") != std::string::npos ||
                                       Text("server.err").find("Running without") != std::string::npos; },
                          30000))
        << Log() << Text("server.err");
  }

  void StopServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!WaitUntil([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 10000)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  static std::string Text(const std::string& path) {
    std::string bytes;
    fs::ReadFile(path, bytes);
    return bytes;
  }
  std::string Log() const { return Text("HBserver.log"); }

  // curl in the namespace: its exit code, the headers and body in `out`.
  int Curl(const std::string& arguments, std::string& out) {
    return RunCommand("ip netns exec " + namespace_ + " curl -sS -i --max-time 10 -b cookies.txt -c cookies.txt " +
                          arguments + " 2>&1",
                      out);
  }

  static std::string Token(const std::string& reply) {
    std::smatch match;
    return std::regex_search(reply, match, std::regex("\"token\":\"([^\"]+)\"")) ? match[1].str() : std::string();
  }

  std::string Https() const { return "--cacert config/console.crt https://" + address_ + ":" + std::to_string(kPort); }

  std::string namespace_;
  std::string address_;
  pid_t pid_ = -1;
};

TEST_F(RemoteConsolePeerTest, TheBenchFloorConsoleServesHttpsOnlyOnceAdministratorsPasswordIsChanged) {
  const std::string loopback = "http://127.0.0.1:" + std::to_string(kPort);
  std::string out;

  // Administrator still has the shipped password: the console is on loopback only, and says why.
  StartServer();
  EXPECT_NE(Text("server.err").find("needs Administrator's password changed first"), std::string::npos)
      << Text("server.err");
  EXPECT_NE(Text("server.err").find("on the loopback console"), std::string::npos);
  EXPECT_NE(Log().find("needs Administrator's password changed first"), std::string::npos);
  EXPECT_NE(Log().find("Console at " + loopback + "/"), std::string::npos) << Log();
  EXPECT_NE(Text("server.out").find("Console: " + loopback + "/"), std::string::npos);
  EXPECT_EQ(Curl(loopback + "/", out), 0) << out;
  EXPECT_NE(out.find("200"), std::string::npos);
  EXPECT_NE(Curl("http://" + address_ + ":" + std::to_string(kPort) + "/", out), 0) << out;
  EXPECT_FALSE(fs::Exists("config/console.crt"));

  // There the operator changes it.
  ASSERT_EQ(Curl("-d name=Administrator -d password=tamvi " + loopback + "/api/login", out), 0) << out;
  ASSERT_NE(out.find("HTTP/1.1 200"), std::string::npos) << out;
  const std::string token = Token(out);
  ASSERT_FALSE(token.empty()) << out;
  ASSERT_EQ(Curl("-H 'X-HB-Token: " + token + "' -d action=password -d name=Administrator -d password=" + kNewPassword +
                     " " + loopback + "/api/operators",
                 out),
            0);
  ASSERT_NE(out.find("\"result\":1"), std::string::npos) << out;
  StopServer();
  ::unlink("cookies.txt");

  // Restarted, it serves HTTPS on the bench-floor address with a certificate for it, and
  // nothing else.
  StartServer();
  EXPECT_EQ(Text("server.err").find("password changed first"), std::string::npos) << Text("server.err");
  const std::string url = "https://" + address_ + ":" + std::to_string(kPort) + "/";
  EXPECT_NE(Text("server.out").find("Console: " + url), std::string::npos) << Text("server.out");
  EXPECT_NE(Log().find("Console at " + url), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat("config/console.key", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(RunCommand("openssl x509 -in config/console.crt -noout -ext subjectAltName", out), 0);
  EXPECT_NE(out.find("IP Address:" + address_), std::string::npos) << out;

  ASSERT_EQ(Curl(Https() + "/", out), 0) << out;
  EXPECT_NE(out.find("HTTP/1.1 200"), std::string::npos);
  EXPECT_NE(Curl("http://" + address_ + ":" + std::to_string(kPort) + "/", out), 0) << out;
  EXPECT_NE(Curl(loopback + "/", out), 0) << out;
  // The certificate's name is checked: another name for the address is refused.
  EXPECT_NE(Curl("--resolve bench.example:" + std::to_string(kPort) + ":" + address_ +
                     " --cacert config/console.crt https://bench.example:" + std::to_string(kPort) + "/",
                 out),
            0);

  // Login is required there, over HTTPS, and its cookie is for HTTPS only.
  ASSERT_EQ(Curl(Https() + "/api/session", out), 0) << out;
  EXPECT_NE(out.find("HTTP/1.1 401"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"login\":true}"), std::string::npos) << out;
  ASSERT_EQ(Curl("-d name=Administrator -d password=tamvi " + Https() + "/api/login", out), 0) << out;
  EXPECT_NE(out.find("HTTP/1.1 401"), std::string::npos) << out;
  ASSERT_EQ(Curl("-d name=Administrator -d password=" + std::string(kNewPassword) + " " + Https() + "/api/login", out),
            0);
  EXPECT_NE(out.find("HTTP/1.1 200"), std::string::npos) << out;
  const std::string session_token = Token(out);
  std::smatch cookie;
  ASSERT_TRUE(std::regex_search(out, cookie, std::regex("Set-Cookie: hbsession=[^\r\n]*", std::regex::icase))) << out;
  EXPECT_NE(cookie.str().find("; Secure"), std::string::npos) << cookie.str();
  EXPECT_NE(cookie.str().find("HttpOnly"), std::string::npos) << cookie.str();
  ASSERT_EQ(Curl("-H 'X-HB-Token: " + session_token + "' " + Https() + "/api/state", out), 0) << out;
  EXPECT_NE(out.find("HTTP/1.1 200"), std::string::npos) << out;
  // A page of another origin drives nothing, and another Host is not this console.
  ASSERT_EQ(Curl("-H 'Origin: http://" + address_ + ":" + std::to_string(kPort) + "' -H 'X-HB-Token: " + session_token +
                     "' -d x=1 " + Https() + "/api/command?id=1",
                 out),
            0);
  EXPECT_NE(out.find("HTTP/1.1 403"), std::string::npos) << out;
  ASSERT_EQ(Curl("-H 'Host: rebound.example:" + std::to_string(kPort) + "' -H 'X-HB-Token: " + session_token + "' " +
                     Https() + "/api/state",
                 out),
            0);
  EXPECT_NE(out.find("HTTP/1.1 403"), std::string::npos) << out;

  // One host cannot take every connection of the bench-floor console: past 64 of its own
  // (held before any TLS handshake) the next is closed at once.
  WriteFile("crowd.py",
            "import socket, sys\n"
            "where = (sys.argv[1], int(sys.argv[2]))\n"
            "held = [socket.create_connection(where, timeout=10) for _ in range(64)]\n"
            "extra = socket.create_connection(where, timeout=10)\n"
            "try:\n"
            "    print('closed' if extra.recv(1) == b'' else 'open')\n"
            "except ConnectionResetError:\n"
            "    print('closed')\n"
            "except socket.timeout:\n"
            "    print('open')\n");
  ASSERT_EQ(RunCommand("ip netns exec " + namespace_ + " python3 crowd.py " + address_ + " " + std::to_string(kPort) +
                           " 2>&1",
                       out),
            0)
      << out;
  EXPECT_EQ(out, "closed\n");
  // Once they are gone, the host is served again.
  EXPECT_TRUE(WaitUntil([&] { return Curl(Https() + "/", out) == 0 && out.find("HTTP/1.1 200") != std::string::npos; },
                        10000))
      << out;

  // A later start keeps the pair it made.
  const std::string certificate = Text("config/console.crt");
  StopServer();
  StartServer();
  EXPECT_EQ(Text("config/console.crt"), certificate);
  EXPECT_NE(Text("server.out").find("Console: " + url), std::string::npos);
  StopServer();

  // An address the bench floor cannot use leaves a console on loopback that says why: one this
  // host does not have, and a wildcard.
  const std::string missing = "10.78." + std::to_string(::getpid() % 250 + 1) + ".1";
  struct Case {
    std::string address, reason;
  };
  for (const Case& c : {Case{missing, "Cannot assign requested address"},
                        Case{"0.0.0.0", "needs the bench-side address of this host"}}) {
    SCOPED_TRACE(c.address);
    ::unlink("cookies.txt");
    StartServer(c.address);
    const std::string err = Text("server.err");
    EXPECT_NE(err.find("The console is not opened on " + c.address + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_NE(Log().find(c.reason), std::string::npos) << Log();
    EXPECT_NE(Text("server.out").find("Console: " + loopback + "/"), std::string::npos) << Text("server.out");
    ASSERT_EQ(Curl(loopback + "/", out), 0) << out;
    EXPECT_NE(out.find("HTTP/1.1 200"), std::string::npos) << out;
    StopServer();
  }
}

}  // namespace
