// Starts the real server, headless, in a fresh server folder and stops it with SIGTERM.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

class ServerStartTest : public TempFolderTest {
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

  bool WaitForLog(const std::string& text, int64_t ms) {
    int64_t end = SteadyNowMs() + ms;
    while (SteadyNowMs() < end) {
      if (Log().find(text) != std::string::npos) return true;
      ::usleep(20000);
    }
    return false;
  }

  int WaitForExit(pid_t pid, int64_t ms) {
    int64_t end = SteadyNowMs() + ms;
    int status = 0;
    while (SteadyNowMs() < end) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      ::usleep(20000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
  }

  static void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
      size_t found = log.find(line, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
      at = found + line.size();
    }
  }
};

TEST_F(ServerStartTest, StartsInOrderAndStopsOnSigterm) {
  WriteFile("HBserver/HBserver.log", "previous run\n");
  WriteFile("HBserver/config/Version.txt", "2025.03 bench");
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");

  pid_t pid = Start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForLog("## done initialization\n", 20000)) << Log();
  ExpectInOrder(Log(), {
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
  for (const std::string& name : fs::ListSorted("HBserver")) {
    if (name.rfind("HBserver_", 0) == 0) kept_previous = ReadFile("HBserver/" + name) == "previous run\n";
  }
  EXPECT_TRUE(kept_previous);

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(pid, 10000), 1);
  ExpectInOrder(Log(), {
                           "User - Shutdown of Benchlink Server\n\n",
                           "HandleCriticalError - Shutdown \n",
                           "HandleCriticalError - Clean up Benchlink Handler threads\n",
                           "HandleCriticalError - Freeing memory\n",
                           "HandleCriticalError - Talksock cleanup\n",
                           "HandleCriticalError - Exit\n",
                       });
}

TEST_F(ServerStartTest, WithoutOverrideFolderNothingIsPublished) {
  fs::CreateDirectories("HBserver");
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  pid_t pid = Start();
  ASSERT_TRUE(WaitForLog("## done initialization\n", 20000)) << Log();
  EXPECT_NE(Log().find("HBPXEwin.hb already found... PXE Override has been configured!\n"), std::string::npos);
  EXPECT_EQ(Log().find("client_override_dir"), std::string::npos);
  EXPECT_FALSE(fs::Exists("MERVO_override"));
  ::kill(pid, SIGINT);
  EXPECT_EQ(WaitForExit(pid, 10000), 1);
}

}  // namespace
