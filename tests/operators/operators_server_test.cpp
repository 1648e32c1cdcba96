// The real server at its first start writes the account file with Administrator and
// "tamvi"; Python reads the file on its own and checks the password with hashlib.
#include <signal.h>
#include <sys/stat.h>

#include "platform/fs.h"
#include "support/run_command.h"
#include "support/server_process.h"
#include "support/temp_folder.h"

namespace {

class OperatorsServerTest : public TempFolderTest {
 protected:
  // Runs the Python reader on the file with the name and password each in single quotes and
  // returns its output: a line with the record count and names, then match or nomatch.
  std::string Oracle(const std::string& file, const std::string& name, const std::string& password) {
    std::string out;
    RunCommand("python3 " + std::string(HB_SOURCE_DIR) + "/tests/operators/login_pass_oracle.py '" + file + "' '" +
                   name + "' '" + password + "'",
               out);
    return out;
  }
};

TEST_F(OperatorsServerTest, FirstStartWritesAdministratorWithTamvi) {
  std::string out;
  if (RunCommand("command -v python3", out) != 0) GTEST_SKIP() << "python3 is not installed";
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  ServerProcess server(folder_ + "/HBserver");
  ASSERT_TRUE(server.Started());
  // The file is inspected only after the log shows the login file being read and then the end of
  // initialization.
  ASSERT_TRUE(server.WaitForLog("\nReading Login file: ")) << server.Log();
  ASSERT_TRUE(server.WaitForLog("## done initialization\n")) << server.Log();
  const std::string file = folder_ + "/MERVO_override/config/login.pass";
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Oracle(file, "Administrator", "tamvi"), "count=1 names=Administrator\nmatch\n");
  // One changed letter of the password must not match.
  EXPECT_EQ(Oracle(file, "Administrator", "tamvj"), "count=1 names=Administrator\nnomatch\n");
  // The stored hash's scrypt prefix never appears in the server's log.
  EXPECT_EQ(server.Log().find("$scrypt$"), std::string::npos);
  EXPECT_EQ(server.Stop(SIGTERM), 1);
}

}  // namespace
