// The real server opens the PXE Configuration panel at start: the stored profile is loaded,
// the image-capture stubs are written, and the server still stops cleanly.
#include <signal.h>

#include "platform/fs.h"
#include "support/server_process.h"
#include "support/temp_folder.h"

namespace {

// Runs the server as a child process inside the temporary folder.
class ProfileServerStartTest : public TempFolderTest {};

// The server settings' DEFAULT points at Bench.pxe. The log must show the PXE window, then Bench's
// comment, then the Imaging window, and the two Create New stub profiles must be written.
// Stop(SIGTERM) must return 1.
TEST_F(ProfileServerStartTest, LoadsTheStoredProfileAtStart) {
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");
  WriteFile("MERVO_override/PXE/Bench.pxe", "[COMMENT]\r\nCOMMENT1 = \"bench profile\"\r\n");
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  WriteFile("HBserver/config/HBServer.ini",
            "[PXE_CONFIG]\r\nDEFAULT  = \"" + folder_ + "/MERVO_override\\PXE\\Bench.pxe\"\r\n");
  ServerProcess server(folder_ + "/HBserver");
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(server.WaitForLog("## done initialization\n")) << server.Log();
  std::string log = server.Log();
  size_t pxe = log.find("## PXE window\n");
  size_t loaded = log.find("COMMENT1 = bench profile\n");
  size_t imaging = log.find("## Imaging window\n");
  EXPECT_LT(pxe, loaded) << log;
  EXPECT_LT(loaded, imaging) << log;
  EXPECT_NE(log.find("Fully done with ini\n"), std::string::npos);
  EXPECT_TRUE(fs::Exists("MERVO_override/PXE/Create New WIM Image.pxe"));
  EXPECT_TRUE(fs::Exists("MERVO_override/PXE/Create New ZPXIF Image.pxe"));
  EXPECT_EQ(server.Stop(SIGTERM), 1);
}

// With no override folder and no settings, the server still finishes initialisation, logs
// LoadProductINI, creates no override folder, and Stop(SIGTERM) returns 1.
TEST_F(ProfileServerStartTest, StartsWithoutAnyProfile) {
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  ServerProcess server(folder_ + "/HBserver");
  ASSERT_TRUE(server.WaitForLog("## done initialization\n")) << server.Log();
  EXPECT_NE(server.Log().find("LoadProductINI()\n"), std::string::npos);
  EXPECT_FALSE(fs::Exists("MERVO_override"));
  EXPECT_EQ(server.Stop(SIGTERM), 1);
}

}  // namespace
