// ERP dispatch over FTP against real servers on loopback: Razor uploads, option lists and
// method look-ups, and the queue results of plain FTP uploads that arrive, cannot reach their
// server or are refused.
#include <gtest/gtest.h>

#include "clientlink/services.h"
#include "database/deferred_queue.h"
#include "erp/erp_dispatch.h"
#include "erp/erp_fixture.h"
#include "erp/ftp_peers.h"
#include "erp/register_erp.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "support/test_ports.h"

namespace {

// Credentials for the Razor account. The first test checks that this password never shows up in
// the log.
constexpr const char* kRazorUser = "razor";
constexpr const char* kRazorWord = "Razor-Word5";

class ErpDispatchPeerTest : public ErpFolderTest {
 protected:
  // pyftpdlib with the Razor account, named by RAZOR_FTP; false when it is not installed.
  bool StartRazor() {
    // Skips without error when pyftpdlib is not installed. Otherwise it serves the local "razor"
    // folder as that account and points the ERP settings at it.
    if (!HavePyftpdlib()) return false;
    fs::CreateDirectories("razor");
    // StartPyftpd returns the listening port, or a value of 0 or below when the server did not
    // start.
    razor_port_ = StartPyftpd(razor_, "razor", {"--user", kRazorUser, "--password", kRazorWord});
    EXPECT_GT(razor_port_, 0);
    UseRazor(razor_port_, kRazorUser, kRazorWord);
    return razor_port_ > 0;
  }
  void UseRazor(int port, const std::string& user, const std::string& password) {
    // The hosts file gives Razor's address as loopback plus the port. The account is stored in the
    // ERP working settings.
    WriteHosts("RAZOR_FTP = \"127.0.0.1:" + std::to_string(port) + "\"\n");
    UseErp(kErpRazor, [&](ErpWorking& w) {
      w.razor_user = user;
      w.razor_password = password;
    });
  }
  Peer razor_;
  int razor_port_ = 0;
};

TEST_F(ErpDispatchPeerTest, RazorTakesXmlStatusAndOptionLists) {
  if (!StartRazor()) GTEST_SKIP();
  // Item data is relative to MERVO_override, and a backslash in it maps to a folder separator.
  WriteFile("MERVO_override/logs/makor_SN1.xml", "<system>\r\n</system>\r\n");
  WriteFile("MERVO_override/status/SN1.txt", "erased\r\n");
  WriteFile("MERVO_override/Config/R&D <new>.grd", "x");
  WriteFile("MERVO_override/Config/basic.grd", "x");
  WriteFile("MERVO_override/Config/notes.txt", "x");

  // ASCII transfers: the server stores its own line ends.
  EXPECT_EQ(ProcessERPQueueItem(kDeferredMakorXml, "logs\\makor_SN1.xml", "client1"), kDeferredSuccess) << Log();
  // The ASCII upload turns CRLF into LF on the server side.
  EXPECT_EQ(ReadFile("razor/makor_SN1.xml"), "<system>\n</system>\n");
  EXPECT_EQ(ProcessERPQueueItem(kDeferredMakorStatus, "status/SN1.txt", "client1"), kDeferredSuccess) << Log();
  EXPECT_EQ(ReadFile("razor/SN1.txt"), "erased\n");

  // Only .grd files from Config are listed, without their extension, so notes.txt is left out.
  // Their number goes in <options>, and &, < and > are escaped as XML entities.
  PublishOptionList(OptionList::kGrades);
  EXPECT_EQ(ReadFile("razor/Config/GradeProfiles.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>2</options>\n"
            "<option0>basic</option0>\n<option1>R&amp;D &lt;new&gt;</option1>\n");
  EXPECT_EQ(Log().find(kRazorWord), std::string::npos) << "the password stays out of the log";
}

// vsftpd serves the instruction files (its anonymous root is where a Razor login starts);
// pyftpdlib with the Razor account refuses a wrong password.
TEST_F(ErpDispatchPeerTest, RazorMethodLookupReadsTheInstructionFile) {
  // razor_erasure_method reads the ErasureMethod element. It moves the file into
  // MERVO_override/Instructions and off the server.
  if (!HaveVsftpd() || !StartRazor()) GTEST_SKIP();
  VsftpdPeer vsftpd;
  ASSERT_TRUE(vsftpd.Start("ftproot"));
  UseRazor(vsftpd.port(), "anonymous", "hb@");
  RegisterErpDispatch();
  WriteFile("ftproot/SYS7_instruction.xml", "<Instructions><ErasureMethod>NIST Purge</ErasureMethod></Instructions>\r\n");
  WriteFile("ftproot/SYS8_instruction.xml", "<x/>");

  EXPECT_EQ(GetClientLinkServices().razor_erasure_method("SYS7"), "NIST Purge") << Log();
  EXPECT_TRUE(fs::Exists("MERVO_override/Instructions/SYS7_instruction.xml"));
  EXPECT_FALSE(fs::Exists("SYS7_instruction.xml")) << "moved out of the server folder";

  std::string method = "x";
  // Returns 1 with the method cleared when the login works but the file is missing. Returns -1 for
  // a name holding a path part.
  EXPECT_EQ(ERP_GetErasureMethod("NONE", method), 1) << "logged in; the file is missing";
  EXPECT_EQ(method, "");
  EXPECT_EQ(ERP_GetErasureMethod("..\\SYS7", method), -1);

  // On a hit, fetch_instruction_file keeps the name and copies the file. For a missing file it
  // still returns true but clears the name.
  std::string name = "SYS8_instruction.xml";
  EXPECT_TRUE(GetClientLinkServices().fetch_instruction_file(name));
  EXPECT_EQ(name, "SYS8_instruction.xml");
  EXPECT_EQ(ReadFile("MERVO_override/Instructions/SYS8_instruction.xml"), "<x/>");
  name = "missing_instruction.xml";
  EXPECT_TRUE(GetClientLinkServices().fetch_instruction_file(name));
  EXPECT_EQ(name, "");

  // A wrong password makes both the fetch and the method look-up fail.
  UseRazor(razor_port_, kRazorUser, "Wrong-Word1");
  name = "SYS8_instruction.xml";
  EXPECT_FALSE(GetClientLinkServices().fetch_instruction_file(name));
  EXPECT_EQ(ERP_GetErasureMethod("SYS7", method), -1);
}

// A sent upload is a success, an unreachable server is a connection error, and a refused STOR is a
// general error.
TEST_F(ErpDispatchPeerTest, FtpUploadResultsRetryTheUnreachableAndRecordRefusals) {
  if (!HaveVsftpd() || !HavePyftpdlib()) GTEST_SKIP();
  VsftpdPeer vsftpd;
  ASSERT_TRUE(vsftpd.Start("ftproot"));
  Peer refusing;
  fs::CreateDirectories("refusing/pub");
  // The refusing server has a pub folder but rejects uploads, so login succeeds and only the store
  // fails.
  int refusing_port = StartPyftpd(refusing, "refusing", {"--refuse-stor"});
  WriteFile("MERVO_override/sys.xml", "<sys/>\r\n");
  struct Case {
    const char* what;
    int port;
    const char* password;
    int result;
  };
  const Case cases[] = {
      {"sent", vsftpd.port(), "hb@", kDeferredSuccess},
      {"nothing listening", TestPorts(), "hb@", kDeferredConnectionError},
      {"STOR refused", refusing_port, "hb@", kDeferredGeneralError},
  };
  // Sleeps are scaled down so waits in the unreachable case pass quickly. The scale is reset to 1
  // after the loop.
  SetSleepScale(0.001);
  for (const Case& c : cases) {
    UseErp(kErpFtp, [&c](ErpWorking& w) {
      w.ftp_host = "127.0.0.1";
      w.ftp_port = c.port;
      w.ftp_user = "anonymous";
      w.ftp_password = c.password;
      w.ftp_folder = "pub";
    });
    EXPECT_EQ(ProcessERPQueueItem(kDeferredMakorXml, "sys.xml", "client1"), c.result) << c.what;
  }
  SetSleepScale(1);
  // This plain FTP upload keeps CRLF, unlike the Razor ASCII transfers.
  EXPECT_EQ(ReadFile("ftproot/pub/sys.xml"), "<sys/>\r\n");
}

}  // namespace
