// The real server opens the PXE Configuration panel at start: the stored profile is loaded,
// the image-capture stubs are written, and the server still stops cleanly.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

class ProfileServerStartTest : public TempFolderTest {
 protected:
  pid_t Start() {
    std::string binary = std::string(HB_BINARY_DIR) + "/src/hbserver";
    std::string folder = folder_ + "/HBserver";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("HB_SLEEP_SCALE", "0.1", 1);
      ::execl(binary.c_str(), binary.c_str(), "--headless", "--folder", folder.c_str(), nullptr);
      ::_exit(127);
    }
    return pid;
  }

  std::string Log() { return ReadFile("HBserver/HBserver.log"); }

  bool WaitForLog(const std::string& text) {
    int64_t end = SteadyNowMs() + 20000;
    while (SteadyNowMs() < end) {
      if (Log().find(text) != std::string::npos) return true;
      ::usleep(20000);
    }
    return false;
  }

  int Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int64_t end = SteadyNowMs() + 10000;
    int status = 0;
    while (SteadyNowMs() < end) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      ::usleep(20000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
  }
};

TEST_F(ProfileServerStartTest, LoadsTheStoredProfileAtStart) {
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");
  WriteFile("MERVO_override/PXE/Bench.pxe", "[COMMENT]\r\nCOMMENT1 = \"bench profile\"\r\n");
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  WriteFile("HBserver/config/HBServer.ini",
            "[PXE_CONFIG]\r\nDEFAULT  = \"" + folder_ + "/MERVO_override\\PXE\\Bench.pxe\"\r\n");
  pid_t pid = Start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForLog("## done initialization\n")) << Log();
  std::string log = Log();
  size_t pxe = log.find("## PXE window\n");
  size_t loaded = log.find("COMMENT1 = bench profile\n");
  size_t imaging = log.find("## Imaging window\n");
  EXPECT_LT(pxe, loaded) << log;
  EXPECT_LT(loaded, imaging) << log;
  EXPECT_NE(log.find("Fully done with ini\n"), std::string::npos);
  EXPECT_TRUE(fs::Exists("MERVO_override/PXE/Create New WIM Image.pxe"));
  EXPECT_TRUE(fs::Exists("MERVO_override/PXE/Create New ZPXIF Image.pxe"));
  EXPECT_EQ(Stop(pid), 1);
}

TEST_F(ProfileServerStartTest, StartsWithoutAnyProfile) {
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  pid_t pid = Start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForLog("## done initialization\n")) << Log();
  EXPECT_NE(Log().find("LoadProductINI()\n"), std::string::npos);
  EXPECT_FALSE(fs::Exists("MERVO_override"));
  EXPECT_EQ(Stop(pid), 1);
}

}  // namespace
