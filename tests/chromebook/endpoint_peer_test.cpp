// The endpoint against real curl on loopback: scripts, reports, refusals, the slot table's
// limits, the web-results poller against a web server, and the listener it shares with
// HTTP boot.
#include <gtest/gtest.h>

#include <thread>

#include "chromebook/endpoint.h"
#include "foundation/hosts.h"
#include "foundation/log.h"
#include "foundation/parts.h"
#include "foundation/product_state.h"
#include "foundation/server_settings.h"
#include "netboot/http_boot.h"
#include "netboot/tftp_cache.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "support/peer_process.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"
#include "support/wait_until.h"

namespace {

// What one curl call produced: its exit code, the status and content type written by -w, and the
// body saved to a file.
struct Answer {
  int exit_code = -1;
  std::string status;  // "code content-type"
  std::string body;
};

// Fixture for the endpoint against real curl. Two ports are reserved: the endpoint listens on
// port_ and the web-results peer on port_ + 1. Sleeps are scaled to a tenth.
class EndpointPeerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetLogFirstWrite();
    SetSleepScale(0.1);
    port_ = TestPorts(2);
    WriteHosts("");
    UpdateServerSettings([](ServerSettings& s) {
      s.active_server = kModeChromebook;
      s.chromebook = ChromebookSettings();
      s.chromebook.server_ip = "127.0.0.1";
    });
    Product().active_server.store(kModeChromebook);
    RegisterChromebook(parts_);
    ClearSlots();
  }

  void TearDown() override {
    StopChromebookServer();
    parts_.release_endpoint();
    ClearSlots();
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }

  // Rewrites hosts.ini with the endpoint port plus any extra sections, then reloads it.
  void WriteHosts(const std::string& more) {
    WriteFile("config/hosts.ini", "[NETBOOT]\nCHROMEBOOK_PORT = " + std::to_string(port_) + "\n" + more);
    LoadHosts();
  }

  static void ClearSlots() {
    ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) {
      for (Slot& slot : slots) slot = Slot();
    });
  }

  // One curl request from `from`; each call has files of its own, so calls may run at once.
  Answer Curl(const std::string& from, std::vector<std::string> args, const std::string& path = "/") {
    // The shared counter gives each call distinct .out and .body files, so threads calling at once
    // never share output files.
    static std::atomic<int> calls{0};
    std::string name = "curl" + std::to_string(++calls);
    std::vector<std::string> argv = {"curl", "-s", "--max-time", "20", "--interface", from, "-o", name + ".body",
                                     "-w", "%{http_code} %{content_type}"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(port_) + path);
    Answer answer;
    // 52 is curl's "empty reply from server" code, used below for connections the endpoint closes
    // without an answer.
    answer.exit_code = RunProcess(argv, 30000, name + ".out").exit_code;
    answer.status = ReadFile(name + ".out");
    answer.body = ReadFile(name + ".body");
    return answer;
  }

  static int InUse() {
    int count = 0;
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
      for (const Slot& slot : slots) count += slot.in_use;
    });
    return count;
  }

  int port_ = 0;
  Parts parts_;
  ScriptedConsole console_;
};

TEST_F(EndpointPeerTest, AScriptRequestStartsARunAndPostsAreAnsweredByTheRun) {
  ASSERT_TRUE(ucChromeStartServer()) << ChromebookStatusLine();
  EXPECT_EQ(ChromebookStatusLine(), "Chromebook Server Status : Running on 127.0.0.1  (0/60 max)");
  Answer script = Curl("127.0.0.5", {});
  EXPECT_EQ(script.status, "200 Text");
  EXPECT_EQ(script.body, "#!/bin/bash\necho first\n");
  ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) {
    EXPECT_EQ(slots[0].client_address, "127.0.0.5");
    EXPECT_EQ(slots[0].in_use, 1);
    EXPECT_FALSE(slots[0].start_date.empty());
  });

  // The endpoint answers with the posted length: "ZPX_STATUS: Collecting Data (Shell)" is 35
  // bytes.
  Answer post = Curl("127.0.0.5", {"-d", "ZPX_STATUS: Collecting Data (Shell)"});
  EXPECT_EQ(post.status, "200 Text");
  EXPECT_EQ(post.body, "posted 35 bytes");
  EXPECT_EQ(Curl("127.0.0.5", {"-d", "ZPX_STATUS: Checking for Previous Run"}).body, "checked:previous");
  // Waited for, since the active count changes only after the slot timer's next pass.
  EXPECT_TRUE(WaitUntil([] { return ChromebookStatusLine() == "Chromebook Server Status : Running on 127.0.0.1 (1/60 max)"; }))
      << ChromebookStatusLine();
  // A header line plus one line for the single slot in use.
  EXPECT_EQ(ChromebookSlotList().size(), 2u);

  EXPECT_TRUE(StopChromebookServer());
  EXPECT_EQ(ChromebookStatusLine(), "Chromebook Server Status : STOPPED by user");
  EXPECT_FALSE(ChromebookServerRunning());
}

TEST_F(EndpointPeerTest, RefusesOtherVerbsStrangersAndTheServersOwnAddress) {
  ASSERT_TRUE(ucChromeStartServer()) << ChromebookStatusLine();
  // HEAD (-I) and PUT are both refused with a 503.
  for (const std::vector<std::string>& verb : {std::vector<std::string>{"-I"}, {"-X", "PUT", "-d", "x"}}) {
    Answer refused = Curl("127.0.0.5", verb);
    EXPECT_EQ(refused.status.substr(0, 4), "503 ");
    EXPECT_EQ(refused.body.find("\r\n\r\n") == std::string::npos ? refused.body : "", "");
  }
  // A post from an address that holds no slot gets its connection closed with no reply.
  EXPECT_EQ(Curl("127.0.0.6", {"-d", "output of a device without a slot"}).exit_code, 52);
  EXPECT_EQ(Curl("127.0.0.1", {}).exit_code, 52) << "the server's own address gets no script";
  EXPECT_EQ(InUse(), 0);
}

TEST_F(EndpointPeerTest, LongPostsKeepTheirFirstBytesAndEmptyOnesAnswerOnlyTheEnrollmentCheck) {
  ASSERT_TRUE(ucChromeStartServer()) << ChromebookStatusLine();
  ASSERT_EQ(Curl("127.0.0.7", {}).body, "#!/bin/bash\necho first\n");
  WriteFile("long.txt", std::string(40000, 'x'));
  // Of 40000 posted bytes only the first 16384 are kept.
  EXPECT_EQ(Curl("127.0.0.7", {"--data-binary", "@long.txt"}).body, "posted 16384 bytes");
  // An empty post gets an empty 200 answer unless the slot's status is "Checking Enrollment
  // Status", where it is counted as 0 bytes.
  Answer empty = Curl("127.0.0.7", {"-d", ""});
  EXPECT_EQ(empty.status, "200 Text");
  EXPECT_EQ(empty.body, "");
  ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) { slots[0].status = "Checking Enrollment Status"; });
  EXPECT_EQ(Curl("127.0.0.7", {"-d", ""}).body, "posted 0 bytes");
}

TEST_F(EndpointPeerTest, SixtyDevicesAtOnceAndTheSixtyFirstWaitsForAFreeSlot) {
  ASSERT_TRUE(ucChromeStartServer()) << ChromebookStatusLine();
  std::vector<Answer> answers(kSlotCount);
  std::vector<std::thread> devices;
  for (int i = 0; i < kSlotCount; ++i) {
    devices.emplace_back([&, i] { answers[i] = Curl("127.0.1." + std::to_string(i + 1), {"-d", "", "-G"}); });
  }
  for (std::thread& device : devices) device.join();
  for (int i = 0; i < kSlotCount; ++i) EXPECT_EQ(answers[i].body, "#!/bin/bash\necho first\n") << i;
  EXPECT_EQ(InUse(), kSlotCount);

  Answer busy = Curl("127.0.2.1", {});
  EXPECT_EQ(busy.body, "#!/bin/bash\nclear\necho \"ZPX_STATUS: All Slots Busy.  Try again Later\"\n");
  ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) {
    for (Slot& slot : slots) slot.lives = 1000;  // no release by the timer in this test
    // Freeing slot 17 lets the waiting device take exactly that slot.
    slots[17].in_use = 0;
  });
  EXPECT_EQ(Curl("127.0.2.1", {}).body, "#!/bin/bash\necho first\n");
  ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) { EXPECT_EQ(slots[17].client_address, "127.0.2.1"); });
}

TEST_F(EndpointPeerTest, AnAddressNotOnThisMachineFailsWithItsCode) {
  UpdateServerSettings([](ServerSettings& s) { s.chromebook.server_ip = "10.254.254.254"; });
  EXPECT_FALSE(ucChromeStartServer());
  EXPECT_EQ(ChromebookStatusLine(), "Chromebook Server Status : NOT Running - HttpAddUrl Failed with code 99");
  EXPECT_FALSE(ChromebookServerRunning());
}

TEST_F(EndpointPeerTest, HttpBootAndTheEndpointShareOneListener) {
  WriteFile("TFTP/x64/Boot/boot.sdi", "sdi bytes");
  TftpImages images{"boot_10_x86.wim", "boot_10_x64.wim", "boot_11_arm64.wim"};
  // The boot images are cached before HTTP boot starts, so /Boot/boot.sdi can be served from the
  // temp folder.
  TFTP_CacheFiles(folder_, images);
  ASSERT_TRUE(ucChromeStartServer()) << ChromebookStatusLine();
  HttpBootSettings settings;
  settings.address = "127.0.0.1";
  settings.port = static_cast<uint16_t>(port_);
  settings.root = folder_;
  settings.images = images;
  // HTTP boot is bound to the endpoint's address and port, so both answer on one listener.
  HttpBootServer boot(settings, [](const std::string&) { return 0; });
  ASSERT_TRUE(boot.Start());
  EXPECT_EQ(Curl("127.0.0.8", {}, "/Boot/boot.sdi").body, "sdi bytes");
  EXPECT_EQ(Curl("127.0.0.8", {}, "/").body, "#!/bin/bash\necho first\n");

  EXPECT_TRUE(StopChromebookServer());
  // With the endpoint stopped and released, boot files are still served and "/" gets a 404.
  parts_.release_endpoint();
  EXPECT_EQ(Curl("127.0.0.8", {}, "/Boot/boot.sdi").body, "sdi bytes") << "HTTP boot keeps the listener";
  EXPECT_EQ(Curl("127.0.0.8", {}, "/").status.substr(0, 3), "404");
  ASSERT_TRUE(ucChromeStartServer()) << ChromebookStatusLine();
  EXPECT_EQ(Curl("127.0.0.9", {}, "/").body, "#!/bin/bash\necho first\n");
  // After HTTP boot stops, the endpoint keeps answering posts on the same listener.
  boot.RequestStop();
  EXPECT_TRUE(boot.Join(std::chrono::seconds(10)));
  EXPECT_EQ(Curl("127.0.0.9", {"-d", "x"}, "/").body, "posted 1 bytes") << "the endpoint keeps the listener";
}

TEST_F(EndpointPeerTest, ManualTestResultsAreFetchedAndTheirDocumentDeleted) {
  // The results document is stored under the URL-encoded serial (SN/1 becomes SN%2F1) and ends
  // with DONE.
  WriteFile("web/acct/SN%2F1.json", "{\"KB\":\"PASS\"} DONE");
  Peer web;
  std::string ready = web.Start({"python3", std::string(HB_SOURCE_DIR) + "/tests/support/http_peer.py", "--root",
                                 folder_ + "/web", "--port", std::to_string(port_ + 1)},
                                "READY");
  ASSERT_FALSE(ready.empty());
  // The access word contains "&", which must arrive URL-encoded as %26 in the delete request.
  WriteHosts("[HOSTS]\nTEST_WEB_SERVER = \"127.0.0.1:" + std::to_string(port_ + 1) +
             "\"\n[TEST_WEB]\nACCOUNT = \"acct\"\nACCESS_WORD = \"w&rd\"\n");
  ASSERT_TRUE(ucChromeStartServer()) << ChromebookStatusLine();
  ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) {
    slots[3].client_address = "127.0.0.11";
    slots[3].in_use = 1;
    slots[3].posted = 1;
    // Posted with lives set, so the timer does not release the slot while the poller runs.
    slots[3].lives = 1;
    slots[3].awaiting_web_results = 1;
    slots[3].record.serial_number = "SN/1";
  });
  auto awaiting = [] {
    int flag = 1;
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) { flag = slots[3].awaiting_web_results; });
    return flag;
  };
  // The poller clears awaiting_web_results once it has fetched the results; this wait allows up to
  // 30000.
  EXPECT_TRUE(WaitUntil([&] { return awaiting() == 0; }, 30000));
  EXPECT_TRUE(WaitUntil([&] {
    return ReadFile("web/requests.log").find("GET /acct/delete_file.php?FILE=SN%2F1.json&PW=w%26rd") !=
           std::string::npos;
  })) << ReadFile("web/requests.log");
}

}  // namespace
