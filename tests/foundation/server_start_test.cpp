// Starts the real server, headless, in a fresh server folder and stops it with SIGTERM.
#include <signal.h>

#include "platform/fs.h"
#include "support/server_process.h"
#include "support/temp_folder.h"

namespace {

// Each line is searched for after the end of the previous match, so the lines must appear in the
// given order. A failed ASSERT returns only from this helper, and the test goes on.
class ServerStartTest : public TempFolderTest {
 protected:
  static void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
      size_t found = log.find(line, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
      at = found + line.size();
    }
  }
};

// The server starts with an old log, a Version.txt and an override folder marked by
// OVERRIDE_TARGET. It must rotate the old log into an HBserver_ copy and copy Version.txt into the
// override config. It must also create the update and Temp folders, write HBPXEwin.hb and log each
// startup step in order.
TEST_F(ServerStartTest, StartsInOrderAndStopsOnSigterm) {
  WriteFile("HBserver/HBserver.log", "previous run\n");
  WriteFile("HBserver/config/Version.txt", "2025.03 bench");
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");

  ServerProcess server(folder_ + "/HBserver");
  ASSERT_TRUE(server.Started());
  // Every later check depends on initialization having finished, so the full log is printed if it
  // never does.
  ASSERT_TRUE(server.WaitForLog("## done initialization\n")) << server.Log();
  ExpectInOrder(server.Log(), {
                           "HBserver Version:  14.2.0b",
                           "Copied previous log file to: HBserver_",
                           "HB server version = 14.2.0b\n",
                           "LoadHBServerINI()",
                           "client_override_dir =  " + folder_ + "\\MERVO_override\\\n\n",
                           "HBPXEwin.hb not found... configuring override!\n",
                           "Initializing Talksock\n",
                           "Launch SocketMaster and SocketHandler threads\n",
                           "## PXE window\n",
                           "## Imaging window\n",
                           "## Database window\n",
                           "## Chromebook window\n",
                           "## Reporting window\n",
                           "## buttons window\n",
                           "## tooltips\n",
                           "## TestForInternetConnection\n",
                           "## done initialization\n",
                       });
  EXPECT_TRUE(fs::IsDirectory("MERVO_override/updates/x64"));
  EXPECT_TRUE(fs::IsDirectory("MERVO_override/updates/x86"));
  EXPECT_TRUE(fs::IsDirectory("HBserver/Temp"));
  EXPECT_EQ(ReadFile("MERVO_override/config/Version.txt"), "2025.03 bench");
  EXPECT_EQ(ReadFile("HBserver/HBPXEwin.hb"), "HB server configured");
  bool kept_previous = false;
  // Only the last HBserver_ name in sorted order decides kept_previous, since each match
  // overwrites it.
  for (const std::string& name : fs::ListSorted("HBserver")) {
    if (name.rfind("HBserver_", 0) == 0) kept_previous = ReadFile("HBserver/" + name) == "previous run\n";
  }
  EXPECT_TRUE(kept_previous);

  // Stop returns 1 here, and SIGTERM must run the logged shutdown steps in this order.
  EXPECT_EQ(server.Stop(SIGTERM), 1);
  ExpectInOrder(server.Log(), {
                           "User - Shutdown of Benchlink Server\n\n",
                           "HandleCriticalError - Shutdown \n",
                           "HandleCriticalError - Clean up Benchlink Handler threads\n",
                           "HandleCriticalError - Freeing memory\n",
                           "HandleCriticalError - Talksock cleanup\n",
                           "HandleCriticalError - Exit\n",
                       });
}

// HBpxEwin.hb is already present and no override folder exists, so the server logs that it is
// configured. It never logs client_override_dir or creates MERVO_override, and SIGINT stops it
// like SIGTERM.
TEST_F(ServerStartTest, WithoutOverrideFolderNothingIsPublished) {
  fs::CreateDirectories("HBserver");
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  ServerProcess server(folder_ + "/HBserver");
  ASSERT_TRUE(server.WaitForLog("## done initialization\n")) << server.Log();
  EXPECT_NE(server.Log().find("HBPXEwin.hb already found... PXE Override has been configured!\n"), std::string::npos);
  EXPECT_EQ(server.Log().find("client_override_dir"), std::string::npos);
  EXPECT_FALSE(fs::Exists("MERVO_override"));
  EXPECT_EQ(server.Stop(SIGINT), 1);
}

}  // namespace
