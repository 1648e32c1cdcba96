// The client link of the real server, started headless with its waits scaled down, talked
// to by hbclient and by test clients on loopback. Each server has its own 40 test ports, so
// that tests may run side by side.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "clientlink/link_client.h"
#include "clientlink/socket_table.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "support/server_peer_test.h"
#include "support/server_process.h"
#include "support/temp_folder.h"

namespace {

using Replies = std::vector<std::string>;

class LinkServerTest : public ServerPeerTest {
 protected:
  // Starts the server on its own 40 ports (Port(0) to Port(39)) and waits until it accepts.
  void Start(int log_level = 1) {
    // HBSERVER_LOGLEVEL is written before the process starts, so the server reads it at startup.
    // Level 1 keeps frequent commands such as the ping out of the log.
    // LevelTwoLogsFrequentCommandsAndTheirSessionEnd passes 2 to see them.
    WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = " + std::to_string(log_level) + "\n");
    WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
    // The second server in ServersStartedTogetherEachServeTheirOwnLoopbackPorts gets only the .hb
    // file and no ini, and it still starts. server_ is set here, so Port, Log, WaitForLog and
    // Hbclient all need Start to have run first.
    server_ = std::make_unique<ServerProcess>(folder_ + "/HBserver");
    // A fatal assertion in a helper returns only from Start, so the calling test keeps running
    // after a failed start.
    ASSERT_TRUE(server_->Started());
    // Tests connect right after Start, so they wait for the sockets to be enabled first. The
    // server log is streamed into the failure message.
    ASSERT_TRUE(WaitForLog("Enabling HBserver sockets\n", 20000)) << Log();
  }

  // The server's base link port plus index. With a base of 50000, Port(39) is 50039.
  int Port(int index) const { return server_->LinkPort() + index; }
  std::string Log() { return server_->Log(); }
  bool WaitForLog(const std::string& text, int64_t ms) { return server_->WaitForLog(text, ms); }

  // Takes one byte past size(), which is the terminating NUL of c_str(). Text("SN1") is the 4
  // bytes "SN1\0".
  static std::string Text(const std::string& t) { return std::string(t.c_str(), t.size() + 1); }
  static std::vector<std::string> Buffer(const std::string& key, const std::string& data) {
    // The key, then the decimal length of the payload as text, then the payload itself.
    // Buffer("SN1", Text("rec")) gives "SN1\0", "4\0" and "rec\0", since the payload is 4 bytes
    // long.
    return {Text(key), Text(std::to_string(data.size())), data};
  }

  // One command on a new connection to `port`: its messages, `count` replies, then 500;
  // anything the server still sends before it closes is added to the replies.
  Replies Exchange(int port, int command, const std::vector<std::string>& messages, size_t count) {
    LinkClient client;
    // This is an EXPECT, so a failed connect is recorded and the loop over cases goes on to the
    // next command. The port is streamed into the message.
    EXPECT_TRUE(client.Connect("127.0.0.1", port, 5000)) << port;
    client.SendNumber(command);
    for (const std::string& m : messages) client.Send(m);
    Replies replies;
    // Reads exactly `count` replies. A timeout or close returns early with what came so far, so
    // the caller's comparison shows where the exchange stopped.
    while (replies.size() < count) {
      std::optional<std::string> reply = client.ReceiveText(5000);
      if (!reply) return replies;
      replies.push_back(*reply);
    }
    // 500 ends the session. The drain that follows collects everything up to the close, so a reply
    // beyond `count` makes the comparison fail.
    client.SendNumber(500);
    while (std::optional<std::string> extra = client.ReceiveText(5000)) replies.push_back(*extra);
    return replies;
  }

  // Runs hbclient with `args`; its standard output, and its exit code in `code`.
  std::string Hbclient(const std::vector<std::string>& args, int& code) {
    // hbclient from the build tree, aimed at this server's first port. The test's own args follow.
    std::vector<std::string> argv = {std::string(HB_BINARY_DIR) + "/tools/hbclient/hbclient", "--port",
                                     std::to_string(Port(0))};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out = folder_ + "/hbclient.out";
    // Standard output goes into hbclient.out in the test folder, with a 20000 ms limit. ReadFile
    // takes paths relative to that folder, as the WriteFile calls next to folder_ show.
    SpawnResult r = RunProcess(argv, 20000, out);
    code = r.exit_code;
    return ReadFile("hbclient.out");
  }

};

TEST_F(LinkServerTest, HbclientPingTimeAndProtocol) {
  Start();
  int code = -1;
  EXPECT_EQ(Hbclient({"ping"}, code), "1\n");
  EXPECT_EQ(code, 0);
  std::string time = Hbclient({"time"}, code);
  unsigned high = 0, low = 0;
  int bias = 0;
  // The time reply must parse as two hex words and a signed decimal. Only the count of fields is
  // checked, not their values.
  EXPECT_EQ(std::sscanf(time.c_str(), "%x %x %d", &high, &low, &bias), 3) << time;
  // A session that carried a ping ends quietly below level 2. Both sessions came to the
  // same port, whose one thread ended the first before it took the second: once the
  // second's end is logged, the first's would be there too.
  const std::string session_end = "CMD over... reset loop and beg\n";
  ASSERT_TRUE(WaitForLog(session_end, 5000)) << Log();
  std::string log = Log();
  // find and rfind agree only when the text occurs once. So the ping session wrote no session-end
  // line of its own.
  EXPECT_EQ(log.find(session_end), log.rfind(session_end)) << log;
  EXPECT_EQ(Hbclient({"protocol"}, code), "5.0  > 14.2.0.b\n");
  EXPECT_EQ(Hbclient({"555"}, code), "10\n");
  // The two replies of the upload command 200, each printed on its own line.
  EXPECT_EQ(Hbclient({"dbupload", "SN1", "record"}, code), "1\n0000\n");
  // The help text lists command names. Its exit code is checked just after.
  EXPECT_NE(Hbclient({"--help"}, code).find("HB_GET_DRIVER_LIST"), std::string::npos);
  EXPECT_EQ(code, 0);
  // Level 1: the upload's command line, but none for the frequent ping.
  EXPECT_NE(Log().find("]  200 - HB_DATABASE_UPLOAD on port " + std::to_string(Port(0)) + "\n"), std::string::npos);
  EXPECT_EQ(Log().find("100 - HB_PING"), std::string::npos);
}

TEST_F(LinkServerTest, EveryCommandAnswersWithItsReplyCodes) {
  Start();
  std::string devices = Text("[GENERAL]\nCOUNT = 1\nINJECT_TYPE = 0\n[DEVICES]\nHWID_00 = \"PCI\\X\"\n");
  // Expected text of 201's third reply; its second reply is this text's length in decimal. The
  // spacing and blank lines are part of the comparison.
  std::string list = "[GENERAL]\nCOUNT      = 1\n\n\n[DEVICES]\nHWID_00    = \"PCI\\X\"\nDRIVER_00  = \"\"\n\n";
  std::string data = Text("data");
  // `replies` is the full, exact list. An empty list, as for 112 and 210, means nothing may arrive
  // before or after the closing 500.
  struct Case {
    int command;
    std::vector<std::string> messages;
    Replies replies;
  } cases[] = {
      {100, {}, {"1"}},
      {108, {}, {" |  | \n"}},
      {900, {}, {"5.0  > 14.2.0.b"}},
      {101, {}, {"10"}},
      {212, {}, {"10"}},
      {555, {}, {"10"}},
      {109, Buffer("SN1", Text("Labels\\a.lbl")), {"1"}},
      {110, Buffer("SN1", data), {"1"}},
      {112, {Text("x 001122AABBCC 5")}, {}},
      {113, Buffer("SN1", Text("NOOP")), {"1"}},
      {200, Buffer("SN1", data), {"1", "0000"}},
      {201, Buffer("SN1", devices), {"1", std::to_string(list.size()), list}},
      {202, {Text("SN1")}, {"10"}},
      {203, Buffer("SN1", Text("Prod")), {"1", "1", ""}},
      {204, Buffer("SN1", Text("Prod:SELECT 1")), {"", "1"}},
      {205, {Text("a b c")}, {"1"}},
      {206, Buffer("SN1", Text("Prod:SELECT 1")), {"1"}},
      {207, Buffer("SN1", data), {"1", "-1"}},
      {208, Buffer("SN1", data), {"1"}},
      {209, Buffer("SN1", data), {"1"}},
      {210, {Text("10.9.9.9"), Text("a"), Text("b"), Text("status")}, {}},
      {211, {Text("model")}, {"1"}},
      {213, Buffer("SN1", data), {"1", ""}},
      {214, Buffer("SN1", data), {"1"}},
      {219, Buffer("SN1", Text("[SYSTEM]\nMODEL = \"m\"\n")), {"1", "No Commands"}},
      {220, {Text("SN1"), Text("f"), Text("t"), Text("1"), Text("D1")}, {"1"}},
      {221, {Text("SN1"), Text("f"), Text("t"), Text("1"), Text("D1")}, {"1"}},
      {222, Buffer("SN1", data), {"1"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Exchange(Port(index), c.command, c.messages, c.replies.size()), c.replies) << c.command;
    // There are 28 cases, so the index stays on Port(0) to Port(27). The modulo keeps it in range
    // if cases are added past 40.
    index = (index + 1) % 40;
  }
  std::string log = Log();
  // The unknown command 555 is still logged with its port.
  EXPECT_NE(log.find("]  555 - ??? on port "), std::string::npos);
  // A keyed command logs its key SN1 in this form.
  EXPECT_NE(log.find(" (0 / SN1).  "), std::string::npos);
}

TEST_F(LinkServerTest, LevelTwoLogsFrequentCommandsAndTheirSessionEnd) {
  Start(2);
  // At level 2, unlike the level-1 check in the first test, the ping's command line and its
  // session end are both logged.
  EXPECT_EQ(Exchange(Port(0), 100, {}, 1), Replies{"1"});
  EXPECT_TRUE(WaitForLog("]  100 - HB_PING on port " + std::to_string(Port(0)) + "\n", 5000)) << Log();
  EXPECT_TRUE(WaitForLog("CMD over... reset loop and beg\n", 5000));
}

TEST_F(LinkServerTest, CommandsChainWith501AndEndWithAnythingElse) {
  Start();
  LinkClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", Port(0)));
  // Each reply is followed by 501 to ask for another command on the same connection. The next
  // command number is then sent directly after it.
  client.SendNumber(100);
  EXPECT_EQ(client.ReceiveText().value_or("none"), "1");
  client.SendNumber(501);
  client.SendNumber(900);
  EXPECT_EQ(client.ReceiveText().value_or("none"), "5.0  > 14.2.0.b");
  client.SendNumber(501);
  client.SendNumber(200);
  for (const std::string& m : Buffer("SN1", Text("rec"))) client.Send(m);
  EXPECT_EQ(client.ReceiveText().value_or("none"), "1");
  EXPECT_EQ(client.ReceiveText().value_or("none"), "0000");
  client.SendNumber(500);
  // After 500 the server closes its side. WaitForClose sees this within 5 s.
  EXPECT_TRUE(client.WaitForClose(5000));

  // The same LinkClient connects again after the close, on the port that just finished a session.
  ASSERT_TRUE(client.Connect("127.0.0.1", Port(0)));
  client.SendNumber(100);
  EXPECT_EQ(client.ReceiveText().value_or("none"), "1");
  client.SendNumber(502);  // not 501: the session ends
  EXPECT_TRUE(client.WaitForClose(5000));
}

TEST_F(LinkServerTest, MalformedHeaderAndMidPayloadDisconnectEndOnlyTheirSession) {
  Start();
  LinkClient bad;
  ASSERT_TRUE(bad.Connect("127.0.0.1", Port(0)));
  // A frame starts with a 6-byte size field. "zz    " is not a size, so the server logs the header
  // and drops this connection only.
  bad.SendRaw("zz    junk");
  EXPECT_TRUE(bad.WaitForClose(5000));
  EXPECT_TRUE(WaitForLog("** Listen(): bad size header \"zz    \"\n", 5000));

  LinkClient cut;
  ASSERT_TRUE(cut.Connect("127.0.0.1", Port(1)));
  cut.SendNumber(200);
  cut.SendText("CUT1");
  cut.SendText("100");
  // The key and the declared length 100 arrive whole. This frame then delivers only 40 payload
  // bytes before Close, and the log reports 100 - 40 = 60 missing.
  cut.SendRaw("64    " + std::string(40, 'x'));
  cut.Close();
  EXPECT_TRUE(WaitForLog("100 bytes expected , 40 bytes received, 60 bytes missing\n", 5000)) << Log();
  EXPECT_TRUE(WaitForLog("Sock_GetGenericBuffer - Socket error on receiving Generic Buffer\n", 5000));

  // Both ports serve the next client.
  EXPECT_EQ(Exchange(Port(0), 100, {}, 1), Replies{"1"});
  EXPECT_EQ(Exchange(Port(1), 100, {}, 1), Replies{"1"});
  // The cut upload is never logged as an item, so a partial payload is not taken as a record.
  EXPECT_EQ(Log().find("item of CUT1"), std::string::npos);
}

TEST_F(LinkServerTest, FortyClientsAtOnceLoseNothing) {
  Start();
  std::atomic<int> good{0};
  std::vector<std::thread> clients;
  // One thread per port. Each key and record is distinct: the record is 5000 + i letters of 'a' +
  // i % 26, so i = 27 sends 5027 'b's.
  for (int i = 0; i < 40; ++i) {
    clients.emplace_back([this, i, &good] {
      std::string key = "SN" + std::to_string(i);
      std::string record = "RECORD " + key + " " + std::string(5000 + i, static_cast<char>('a' + i % 26));
      LinkClient client;
      // A failed connect returns without counting, so `good` stays below 40 and the check at the
      // end fails.
      if (!client.Connect("127.0.0.1", Port(i), 10000)) return;
      client.SendNumber(200);
      for (const std::string& m : Buffer(key, Text(record))) client.Send(m);
      // Upload, then 501 and a ping on the same session, then 500. All of it must succeed for the
      // thread to count.
      bool ok = client.ReceiveText(10000) == std::optional<std::string>("1") &&
                client.ReceiveText(10000) == std::optional<std::string>("0000");
      client.SendNumber(501);
      client.SendNumber(100);
      ok = ok && client.ReceiveText(10000) == std::optional<std::string>("1");
      client.SendNumber(500);
      ok = ok && client.WaitForClose(10000);
      if (ok) ++good;
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(good.load(), 40);
  std::string log = Log();
  for (int i = 0; i < 40; ++i) {
    std::string key = "SN" + std::to_string(i);
    // The same record the thread built. Finding each one whole in the log shows no record was cut
    // or mixed with another.
    std::string record = "RECORD " + key + " " + std::string(5000 + i, static_cast<char>('a' + i % 26));
    EXPECT_NE(log.find(" (0 / " + key + ").  "), std::string::npos) << key;
    EXPECT_NE(log.find("Data Buffer : " + record + "\n"), std::string::npos) << key;
    EXPECT_NE(log.find("200 - HB_DATABASE_UPLOAD on port " + std::to_string(Port(i)) + "\n"), std::string::npos);
  }
}

TEST_F(LinkServerTest, PortIsRefusedWhileServedAndAStuckSessionIsCut) {
  Start();
  LinkClient holder;
  ASSERT_TRUE(holder.Connect("127.0.0.1", Port(0)));
  // The holder gets its reply but never sends 500 or 501, so the session stays open and silent.
  holder.SendNumber(100);
  ASSERT_EQ(holder.ReceiveText().value_or("none"), "1");

  // While the session serves, its port listens no more.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(Port(0)));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The connect must fail because the served port is not listening.
  EXPECT_NE(::connect(probe, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  ::close(probe);

  // Busy limit 40 s, scaled to 4: the supervisor cuts the silent client and restarts the port.
  int64_t start = SteadyNowMs();
  EXPECT_TRUE(holder.WaitForClose(15000));
  // The close must not come early. It arrives at least 2 s after the reply, and well inside the 15
  // s wait.
  EXPECT_GE(SteadyNowMs() - start, 2000);
  EXPECT_TRUE(WaitForLog("SocketMaster - Port " + std::to_string(Port(0)) + " stuck for ", 5000));
  // After the supervisor's restart, the same port serves a new session.
  EXPECT_EQ(Exchange(Port(0), 900, {}, 1), Replies{"5.0  > 14.2.0.b"});
}

TEST_F(LinkServerTest, ServersStartedTogetherEachServeTheirOwnLoopbackPorts) {
  Start();
  WriteFile("Second/HBPXEwin.hb", "HB server configured");
  ServerProcess second(folder_ + "/Second");
  ASSERT_TRUE(second.WaitForLog("Enabling HBserver sockets\n")) << second.Log();
  // Each server picks its own base port, so the two sets of 40 ports do not overlap. The first and
  // last port of each set answer below.
  EXPECT_NE(second.LinkPort(), Port(0));
  for (int port : {Port(0), Port(39), second.LinkPort(), second.LinkPort() + 39}) {
    EXPECT_EQ(Exchange(port, 900, {}, 1), Replies{"5.0  > 14.2.0.b"}) << port;
  }
  EXPECT_NE(Log().find("Starting thread for 127.0.0.1 port " + std::to_string(Port(0)) + "\n"), std::string::npos);
  EXPECT_NE(second.Log().find("Starting thread for 127.0.0.1 port " + std::to_string(second.LinkPort()) + "\n"),
            std::string::npos);
  EXPECT_EQ(second.Stop(SIGTERM), 1);
}

TEST_F(LinkServerTest, ClientCopiesReachOnlyDataFoldersAndTheOverrideFolder) {
  // The override folder is marked by OVERRIDE_TARGET and holds the copy source. The config and
  // TFTP files exist beforehand, so a refused copy can be shown to leave them as they were.
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");
  const std::string planted = "[PROGRAMS]\nREPORT_GENERATOR = \"/bin/sh\"\n";
  WriteFile("MERVO_override/drop/hosts.ini", planted);
  WriteFile("HBserver/config/hosts.ini", "[HOSTS]\n");
  WriteFile("HBserver/TFTP/x64/pxeboot.n12", "loader");
  Start();
  auto copy = [this](const std::string& destination) {
    // Command 113 with a COPYFILE payload: CRLF-separated source and destination with backslashes.
    // The source resolves under the override folder, since the file exists only there. The
    // destination resolves under HBserver, as the logs copy shows.
    return Exchange(Port(0), 113, Buffer("SN1", Text("COPYFILE\r\ndrop\\hosts.ini\r\n" + destination + "\r\n")), 1);
  };
  struct Refused {
    std::string destination;
    std::string file;
    std::string content;  // "" for a file that must not come to exist
  } refused[] = {
      {"config\\hosts.ini", "HBserver/config/hosts.ini", "[HOSTS]\n"},
      {"TFTP\\x64\\pxeboot.n12", "HBserver/TFTP/x64/pxeboot.n12", "loader"},
      {"TFTP\\x64\\bootx64.efi", "HBserver/TFTP/x64/bootx64.efi", ""},
  };
  for (const Refused& r : refused) {
    // The reply follows the copy's step, so the file is as the step left it.
    EXPECT_EQ(copy(r.destination), Replies{"1"}) << r.destination;
    // A refused copy still answers "1". Only the unchanged file and the log line show that it was
    // refused.
    EXPECT_EQ(ReadFile(r.file), r.content) << r.destination;
    EXPECT_NE(Log().find("COPYFILE refused: drop\\hosts.ini -> " + r.destination + "\n"), std::string::npos) << Log();
  }
  EXPECT_FALSE(fs::Exists("HBserver/TFTP/x64/bootx64.efi"));
  EXPECT_EQ(copy("logs\\2025\\SN1.ini"), Replies{"1"});
  // A copy into logs creates the missing subfolders and carries the source's text.
  EXPECT_EQ(ReadFile("HBserver/logs/2025/SN1.ini"), planted);
  // ".." from the HBserver folder reaches the override folder beside it. That copy is allowed.
  EXPECT_EQ(copy("..\\MERVO_override\\kept\\SN1.ini"), Replies{"1"});
  EXPECT_EQ(ReadFile("MERVO_override/kept/SN1.ini"), planted);
}

// No server is started; only a temp folder for HBserver.log.
class TestbindPortTest : public TempFolderTest {};

TEST_F(TestbindPortTest, FindsThisHostsAddressAndSaysWhetherItIsLoopback) {
  int found = Talksock_TestbindPort(0, 0);
  std::string ip = ThisIP();
  EXPECT_FALSE(ip.empty());
  // rfind with position 0 is a starts-with test. Any address not starting with "127." must give 1,
  // and a loopback one must give 0.
  EXPECT_EQ(found, ip.rfind("127.", 0) != 0 ? 1 : 0) << ip;
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("thisIP = " + ip + "\n"), std::string::npos);
  EXPECT_NE(log.find("Talksock_TestbindPort()\n"), std::string::npos);
}

}  // namespace
