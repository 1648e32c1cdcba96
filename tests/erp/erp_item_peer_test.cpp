// hbserver erp-item end to end: the real program in a server folder with its override folder,
// the shell-script wrapper and vsftpd, for items that are sent, retried or refused.
#include <gtest/gtest.h>

#include "erp/erp_settings.h"
#include "erp/ftp_peers.h"
#include "erp/wrapper_script.h"
#include "platform/fs.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

// Runs the built hbserver with the server folder as its working directory. The tests show that
// item paths such as logs/sys_SN9.xml are read from MERVO_override, while @ paths are relative to
// server.
class ErpItemCommandTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("MERVO_override/OVERRIDE_TARGET", "x");
    // hosts.ini holds only the section header and whatever InstallWrapperScript returns for the
    // server folder.
    WriteFile("server/config/hosts.ini", "[HOSTS]\n" + InstallWrapperScript(folder_ + "/server"));
    // A line already in the log lets a test prove that the run appends to HBserver.log rather than
    // replacing it.
    WriteFile("server/HBserver.log", "earlier lines\n");
  }
  // Writes erp.ini with `type`'s kind name as the default. `fill` edits only that kind's record,
  // so every other record keeps its defaults.
  void UseErp(int type, const std::function<void(ErpRecord&)>& fill = {}) {
    ErpFile file;
    file.default_name = ErpKindNames()[type];
    if (fill) fill(file.records[type]);
    WriteFile("MERVO_override/Config/erp.ini", FormatErpFile(file));
  }
  void UseFtp(int port) {
    UseErp(kErpFtp, [port](ErpRecord& r) {
      r.url = "127.0.0.1:" + std::to_string(port);
      r.user = "anonymous";
      r.password = "Secret-Word3";
      r.misc = "pub";
    });
  }
  // HB_SLEEP_SCALE=0.001 shortens the retry waits. `items` is pasted into the shell line, so
  // quoting inside it matters. stderr lands in server/stderr.txt, and the exit code is returned.
  int Run(const std::string& items, std::string& out) {
    return RunCommand("cd server && HB_SLEEP_SCALE=0.001 " + std::string(HB_BINARY_DIR) + "/src/hbserver erp-item " +
                          items + " 2>stderr.txt",
                      out);
  }
  std::string Log() { return ReadFile("server/HBserver.log"); }
  std::string Unprocessed() {
    std::string text;
    fs::ReadText("server/Database/UnprocessedErrrors.txt", text);
    return text;
  }
};

TEST_F(ErpItemCommandTest, MakorItemsAreSentThroughTheWrapper) {
  UseErp(kErpMakor);
  WriteFile("server/canned.txt", "Successfully transmitted!\n");
  WriteFile("MERVO_override/logs/makor_ID_55.xml", "<x/>");
  WriteFile("status.txt", "ERP\\MakorWrapper\\MakorAPIWrapper.exe /P \"55\" erased");
  std::string out;
  EXPECT_EQ(Run("MAKOR_XML client1 'logs\\makor_ID_55.xml' MAKOR_STATUS client1 @../status.txt", out), 0)
      << ReadFile("server/stderr.txt");
  EXPECT_EQ(out, "MAKOR_XML client1: result 0\nMAKOR_STATUS client1: result 0\n");
  std::string args = ReadFile("server/wrapper-args.txt");
  EXPECT_NE(args.find("[/S] [" + folder_ + "/MERVO_override/logs/makor_ID_55.xml] [a] [55]"), std::string::npos)
      << args;
  EXPECT_NE(args.find("[/P] [55] [erased]"), std::string::npos) << args;
  EXPECT_EQ(Log().rfind("earlier lines\n", 0), 0u) << "the log is appended to";
  EXPECT_NE(Log().find("Data Buffer2 : logs\\makor_ID_55.xml"), std::string::npos);
  EXPECT_FALSE(fs::Exists("server/Database/UnprocessedErrrors.txt"));
}

TEST_F(ErpItemCommandTest, FtpItemIsSentAndARefusedOneRecorded) {
  if (!HaveVsftpd()) GTEST_SKIP();
  VsftpdPeer vsftpd;
  ASSERT_TRUE(vsftpd.Start("ftproot"));
  UseFtp(vsftpd.port());
  const std::string bytes = "<system>\r\n  <serial>SN9</serial>\r\n</system>\r\n";
  WriteFile("MERVO_override/logs/sys_SN9.xml", bytes);
  std::string out;
  // The second item climbs out of the override folder to the server's hosts.ini. It comes back -1
  // while the first is sent, so the exit code is 1.
  EXPECT_EQ(Run("MAKOR_XML client9 logs/sys_SN9.xml MAKOR_XML client9 '..\\server\\config\\hosts.ini'", out), 1);
  EXPECT_EQ(out, "MAKOR_XML client9: result 0\nMAKOR_XML client9: result -1\n");
  // The uploaded file matches byte for byte, CR LF pairs included.
  EXPECT_EQ(ReadFile("ftproot/pub/sys_SN9.xml"), bytes);
  std::string record = Unprocessed();
  EXPECT_NE(record.find("client9"), std::string::npos);
  EXPECT_NE(record.find("\nMAKOR_XML\nGeneral Error\n\n-====="), std::string::npos) << record;
  EXPECT_NE(record.find("..\\server\\config\\hosts.ini"), std::string::npos);
  EXPECT_EQ(record.find("sys_SN9"), std::string::npos) << "the sent item is not recorded";
  EXPECT_EQ(Log().find("Secret-Word3"), std::string::npos);
}

TEST_F(ErpItemCommandTest, UnreachableServerIsRetriedThenRecordedNeverCountedAsSent) {
  // Nothing listens on the port from TestPorts(), so every connect fails.
  UseFtp(TestPorts());
  WriteFile("MERVO_override/sys.xml", "<x/>");
  std::string out;
  EXPECT_EQ(Run("MAKOR_XML client2 sys.xml", out), 1);
  EXPECT_EQ(out, "MAKOR_XML client2: result 1\n");
  std::string log = Log();
  // Retries 1 to 4 are logged and no fifth. After that the item is recorded as a Connection Error
  // and its result is 1, not 0.
  for (int retry = 1; retry <= 4; ++retry) {
    EXPECT_NE(log.find("DBUpload retry " + std::to_string(retry) + "\n"), std::string::npos) << retry;
  }
  EXPECT_EQ(log.find("DBUpload retry 5"), std::string::npos);
  EXPECT_NE(Unprocessed().find("\nMAKOR_XML\nConnection Error\n\n-====="), std::string::npos) << Unprocessed();
}

TEST_F(ErpItemCommandTest, HttpPostToAnUnreachableServiceIsRetriedNeverCountedAsSent) {
  const std::string ingram = "127.0.0.1:" + std::to_string(TestPorts());
  // The INGRAM host and the HTTP POST URL share one address. The log shows that this makes the
  // MAKOR_XML item skip its upload with result 0.
  WriteFile("server/config/hosts.ini", "[HOSTS]\nINGRAM = \"" + ingram + "\"\n");
  UseErp(kErpHttpPost, [&ingram](ErpRecord& r) { r.url = "https://" + ingram + "/api"; });
  WriteFile("MERVO_override/sys.xml", "<x/>");
  WriteFile("request.json", "{\"vSerialNumber\":\"SN4\"}");
  std::string out;
  EXPECT_EQ(Run("MAKOR_XML client4 sys.xml HTTP_POST client4 @../request.json", out), 1);
  EXPECT_EQ(out, "MAKOR_XML client4: result 0\nHTTP_POST client4: result 1\n") << "no XML upload for Ingram";
  EXPECT_NE(Log().find("skipping XML Upload for Ingram\n"), std::string::npos);
  EXPECT_NE(Unprocessed().find("client4 "), std::string::npos);
  EXPECT_NE(Unprocessed().find("\nHTTP_POST\nConnection Error\n"), std::string::npos) << Unprocessed();
}

TEST_F(ErpItemCommandTest, BadArgumentsSendNothing) {
  std::string out;
  // Each set is rejected with exit code 2: no items at all, an item without its data, an EXECUTE
  // item, and an @ file that does not exist.
  for (const char* items : {"", "MAKOR_XML client1", "EXECUTE client1 ls", "MAKOR_XML client1 @missing.txt"}) {
    EXPECT_EQ(Run(items, out), 2) << items;
  }
  EXPECT_EQ(out, "");
}

}  // namespace
