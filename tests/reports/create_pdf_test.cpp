// HB_CREATE_PDF over the client link with report generation put in: the client gets its
// answer, then the system's documents are written and the generator is started at once.
#include <sys/socket.h>

#include <memory>

#include "clientlink/commands.h"
#include "clientlink/connection.h"
#include "clientlink/dispatcher.h"
#include "clientlink/link_client.h"
#include "clientlink/services.h"
#include "clientlink/session.h"
#include "foundation/parts.h"
#include "generation_fixture.h"
#include "reports/register_reports.h"

namespace {

// Fixture that saves the client link services before report generation is registered and puts them
// back in TearDown, so any change made during a test does not carry over to later tests.
class CreatePdfTest : public GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    saved_ = GetClientLinkServices();
    Parts parts;
    RegisterReportGeneration(parts);
  }
  void TearDown() override {
    GetClientLinkServices() = saved_;
    GenerationTest::TearDown();
  }
  // Keeps the terminating null byte, so "2" is sent as the two bytes '2' and '\0'.
  static std::string Text(const std::string& t) { return std::string(t.c_str(), t.size() + 1); }

  ClientLinkServices saved_;
};

TEST_F(CreatePdfTest, TheReportIsMadeAtOnceAfterTheAnswer) {
  WriteDeviceLogOf("logs/SYS77", "DEV1");
  WriteDeviceLogOf("logs/SYS77", "DEV2");
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Connection link(fds[0], 5);
  LinkClient client;
  client.Adopt(fds[1]);
  // All six messages are queued on the socket before the command is dispatched, so the handler
  // finds them waiting when it reads from the link, in this order.
  for (const char* m : {"SYS77", "logs\\SYS77", "third", "2", "DEV1", "DEV2"}) client.Send(Text(m));
  Session session{link, 12060};
  DispatchCommand(session, HB_CREATE_PDF);
  // The answer must arrive before the documents and the generator are checked below.
  EXPECT_EQ(client.ReceiveText(2000), std::optional<std::string>("1"));

  for (const std::string& path : {server_ + "/logs/SYS77/sysinfo_SYS77.xml", server_ + "/logs/SYS77/erpsys_SYS77.xml",
                                  MakorFolder() + "/makor_SYS77.xml"}) {
    EXPECT_TRUE(fs::Exists(path)) << path;
  }
  // Asserted rather than expected, because the argument check below means nothing if the stub
  // never ran.
  ASSERT_TRUE(StubRan());
  const std::string src = server_ + "/logs/SYS77";
  // The first device log is passed with its full path, while the second is passed by its file name
  // alone.
  EXPECT_EQ(StubArgs(), (std::vector<std::string>{"-reportpdf", "-srclogdir", src, "-log", src + "/DEV1.log", "-log2",
                                                  "DEV2.log", "-destrptdir", server_ + "/Reports/Auto", "-template",
                                                  "system.tpl"}));
}

}  // namespace
