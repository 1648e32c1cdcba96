// ERP dispatch without a network: the Makor wrapper routes, HTTP POST cases that send
// nothing, the Custom program, client paths outside the override folder and no ERP at all.
#include "erp/erp_dispatch.h"

#include <sys/stat.h>

#include "database/deferred_queue.h"
#include "erp/erp_fixture.h"
#include "platform/fs.h"

namespace {

// The wrapper's command-line form, as status items carry it.
constexpr const char* kWrapper = "ERP\\MakorWrapper\\MakorAPIWrapper.exe";

using ErpDispatchTest = ErpFolderTest;

TEST_F(ErpDispatchTest, MakorXmlSendsTheFullPathWithLetterAndName) {
  UseErp(kErpMakor);
  WriteFile("MERVO_override/logs/makor_ID_1234.xml", "<x/>");
  // canned.txt holds the log the wrapper is taken to have written.
  WriteFile("canned.txt", "Successfully transmitted!\n");
  // The wrapper gets "[/S]", the full path under the override folder, "[a]", and "[1234]" from the
  // file name. The relative data is logged as it was received.
  EXPECT_EQ(ProcessERPQueueItem(kDeferredMakorXml, "logs\\makor_ID_1234.xml", "client1"), kDeferredSuccess);
  EXPECT_NE(WrapperArgs().find("[/S] [" + override_ + "/logs/makor_ID_1234.xml] [a] [1234]"), std::string::npos)
      << WrapperArgs();
  EXPECT_NE(Log().find("Data Buffer2 : logs\\makor_ID_1234.xml\n"), std::string::npos);
}

// Status items map "Successfully transmitted!" to success, an "Unhandled Exception" log to 999 and
// no log at all to 1004. XML items map any failure text, or no log, to a general error.
TEST_F(ErpDispatchTest, MakorResultsBecomeQueueResults) {
  struct Case {
    int kind;
    const char* canned;  // nullptr: the wrapper writes no log
    int result;
  };
  const Case cases[] = {
      {kDeferredMakorStatus, "Successfully transmitted!\n", kDeferredSuccess},
      {kDeferredMakorStatus, "Unhandled Exception: at Makor.Api\n", 999},
      {kDeferredMakorStatus, nullptr, 1004},
      {kDeferredMakorXml, "Upload failed\n", kDeferredGeneralError},
      {kDeferredMakorXml, nullptr, kDeferredGeneralError},
  };
  UseErp(kErpMakor);
  WriteFile("MERVO_override/makor_7.xml", "<x/>");
  for (const Case& c : cases) {
    WriteHosts();
    // Once swapped, the script that writes no log stays in place for the cases after it.
    if (c.canned == nullptr) WriteFile("tools/makor-wrapper.sh", "#!/bin/sh\nexit 0\n");
    WriteFile("canned.txt", c.canned == nullptr ? "" : c.canned);
    // XML items carry a file name, while status items carry the wrapper command line.
    std::string data = c.kind == kDeferredMakorXml ? "makor_7.xml" : std::string(kWrapper) + " /P 7 done";
    EXPECT_EQ(ProcessERPQueueItem(c.kind, data, "client1"), c.result) << (c.canned ? c.canned : "no log");
  }
}

// Another program, && chaining and $( ) substitution all give 999. Neither ran.txt nor
// wrapper-args.txt appears, so neither the command nor the wrapper ran.
TEST_F(ErpDispatchTest, ClientCommandLinesOtherThanTheWrapperAreRefused) {
  UseErp(kErpMakor);
  WriteFile("canned.txt", "Successfully transmitted!\n");
  for (const std::string& line : {std::string("/bin/touch ran.txt"), std::string(kWrapper) + " /P 7 && touch ran.txt",
                                  std::string(kWrapper) + " /P $(touch ran.txt)"}) {
    EXPECT_EQ(ProcessERPQueueItem(kDeferredMakorStatus, line, "client1"), 999) << line;
  }
  EXPECT_FALSE(fs::Exists("ran.txt"));
  EXPECT_FALSE(fs::Exists("wrapper-args.txt"));
}

TEST_F(ErpDispatchTest, PathsOutsideTheOverrideFolderAreRefused) {
  WriteFile("secret.ini", "PASSWORD = x\n");
  fs::CreateDirectories(override_ + "/logs");
  // These are parent escapes with either separator, absolute paths into the work folder or back
  // out of the override folder, a drive-letter path and the empty string.
  const std::string paths[] = {
      "..\\secret.ini", "../secret.ini", "logs/../../secret.ini", folder_ + "/secret.ini",
      override_ + "/../secret.ini", "C:\\secret.ini", "",
  };
  // Every ERP type must refuse them before doing anything, with no FTP put, no notification, no
  // custom program and no wrapper call.
  for (int type : {kErpMakor, kErpFtp, kErpHttpPost, kErpCustom}) {
    UseErp(type, [](ErpWorking& w) {
      w.http_url = "https://sims.test/notify";
      w.current.url = "/bin/touch ran.txt <DEVICE_XML>";
      w.ftp_host = "127.0.0.1";
    });
    for (const std::string& path : paths) {
      EXPECT_EQ(ProcessERPQueueItem(kDeferredMakorXml, path, "client1"), kDeferredGeneralError) << type << " " << path;
    }
  }
  EXPECT_FALSE(fs::Exists("wrapper-args.txt"));
  EXPECT_FALSE(fs::Exists("ran.txt"));
  EXPECT_EQ(Log().find("Ftpsock_Put"), std::string::npos);
  EXPECT_EQ(Log().find("Sims_System_Notification"), std::string::npos);
}

// An Ingram URL skips the XML upload but still counts as success. Any other setup that sends
// nothing gives a general error: an empty or cisco URL after its upload line, and another URL's
// XML after "Bad Index!". None of them sends a notification.
TEST_F(ErpDispatchTest, HttpPostItemsThatSendNothingAreNeverCountedAsSent) {
  struct Case {
    int kind;
    const char* url;
    int result;
    const char* line;
  };
  const Case cases[] = {
      {kDeferredMakorXml, "https://ingram.test/api", kDeferredSuccess, "skipping XML Upload for Ingram\n"},
      {kDeferredMakorStatus, "https://ingram.test/api", kDeferredSuccess, ""},
      {kDeferredMakorStatus, "https://other.test/api", kDeferredGeneralError, "ERP_SendDeviceStatus: complete\n"},
      {kDeferredMakorXml, "", kDeferredGeneralError, "Uploading ERP XML File : "},
      {kDeferredMakorXml, "https://cisco.test/x", kDeferredGeneralError, "Uploading ERP XML File : "},
      {kDeferredMakorXml, "https://other.test/api", kDeferredGeneralError, "Bad Index!\n"},
  };
  WriteFile("MERVO_override/sys.xml", "<x/>");
  for (const Case& c : cases) {
    UseErp(kErpHttpPost, [&c](ErpWorking& w) { w.http_url = c.url; });
    EXPECT_EQ(ProcessERPQueueItem(c.kind, "sys.xml", "client1"), c.result) << c.url;
    EXPECT_NE(Log().find(c.line), std::string::npos) << c.url;
  }
  EXPECT_EQ(Log().find("Sims_System_Notification"), std::string::npos);
}

// <DEVICE_XML> is replaced by the full override path, and the space in "sys 1.xml" stays inside
// one argument. Here exit code 1 counts as success and exit code 0 as failure.
TEST_F(ErpDispatchTest, CustomRunsOnlyTheConfiguredProgramWithTheFile) {
  WriteFile("tools/custom.sh", "#!/bin/sh\necho \"$@\" > custom-args.txt\nexit 1\n");
  ASSERT_EQ(::chmod("tools/custom.sh", 0755), 0);
  WriteFile("MERVO_override/sys 1.xml", "<x/>");
  UseErp(kErpCustom, [this](ErpWorking& w) { w.current.url = folder_ + "/tools/custom.sh --file <DEVICE_XML>"; });
  EXPECT_EQ(ProcessERPQueueItem(kDeferredMakorXml, "sys 1.xml", "client1"), kDeferredSuccess);
  EXPECT_EQ(ReadFile("custom-args.txt"), "--file " + override_ + "/sys 1.xml\n");
  WriteFile("tools/custom.sh", "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(ProcessERPQueueItem(kDeferredMakorStatus, "sys 1.xml", "client1"), kDeferredGeneralError)
      << "exit code 0 is a failure";
}

// With no ERP set up, every entry point returns 0 and clears the method. Neither a log file nor an
// option list is written.
TEST_F(ErpDispatchTest, NoErpDoesNothingAndLogsNothing) {
  WriteFile("MERVO_override/Config/a.grd", "x");
  std::string method = "old";
  std::string instruction = "k_instruction.xml";
  EXPECT_EQ(UploadERPXML("a.xml"), 0);
  EXPECT_EQ(ERP_SendDeviceStatus(-100, "a.xml"), 0);
  EXPECT_EQ(ERP_UploadXML("a.xml"), 0);
  EXPECT_EQ(ERP_GetErasureMethod("k", method), 0);
  EXPECT_EQ(method, "");
  EXPECT_EQ(ERP_GetInstructionXML(instruction), 0);
  PublishOptionList(OptionList::kGrades);
  EXPECT_FALSE(fs::Exists("HBserver.log"));
  EXPECT_FALSE(fs::Exists("Config/GradeProfiles.xml"));
}

}  // namespace
