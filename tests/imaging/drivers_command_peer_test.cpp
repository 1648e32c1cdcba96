// hbserver drivers, run as an operator runs it on a stopped server's folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/driver_source_tree.h"
#include "platform/fs.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

class DriversCommandTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("MERVO_override/OVERRIDE_TARGET", "here");
    ASSERT_TRUE(fs::CreateDirectories(folder_ + "/server/config"));
    ASSERT_TRUE(driver_source::Write(folder_ + "/src"));
  }
  // Given in the temporary folder, as an operator would; stderr goes to a file of its own.
  int Drivers(const std::string& args, std::string& out, const std::string& server = "server") {
    return RunCommand(std::string(HB_BINARY_DIR) + "/src/hbserver drivers --folder '" + folder_ + "/" + server +
                          "' " + args + " 2>'" + folder_ + "/stderr.txt'",
                      out);
  }
  std::string Errors() { return ReadFile(folder_ + "/stderr.txt"); }
};

bool HasLine(const std::string& out, const std::string& line) {
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(DriversCommandTest, ImportsSearchesAndReindexesTheRepository) {
  std::string out;
  ASSERT_EQ(Drivers("import src", out), 0) << out << Errors();
  EXPECT_TRUE(HasLine(out, "Searching " + folder_ + "/src ...")) << out;
  EXPECT_TRUE(HasLine(out, "  Importing " + folder_ + "/src\\Intel\\sub\\nested.inf")) << out;
  EXPECT_TRUE(HasLine(out, "Copying  " + folder_ + "\\MERVO_override\\WIM\\Drivers\\Intel\\1")) << out;
  EXPECT_TRUE(HasLine(out, "Driver Repository Imported in: 00:00:00    Saving.... Complete")) << out;
  EXPECT_TRUE(HasLine(out, "3 new drivers")) << out;
  EXPECT_NE(out.find("\nFOLDERS: 2        TIME   : 00:00:00\nDRIVERS: 3      \n"), std::string::npos) << out;
  EXPECT_TRUE(fs::IsNonEmptyFile(folder_ + "/MERVO_override/WIM/Drivers/Realtek/2/audio.inf"));

  struct Case {
    std::string args;
    int code;
    std::string line;  // a line of the output, or the start of the error
  };
  const std::vector<Case> cases = {
      {"search VEN_8086 'x64 (64 bit)' 'Windows 10'", 0, "1 drivers match search parameters"},
      {"search ven_8086 'x64 (64 bit)' 'Windows 10'", 0, "1 drivers match search parameters"},
      {"search VEN_8086 'x86 (32 bit)'", 0, "0 drivers match search parameters"},
      {"search VEN_10EC 'x64 (64 bit)'", 0, "1 drivers match search parameters"},
      {"search VEN_10EC 'Any CPU' 'Windows 7'", 0, "0 drivers match search parameters"},  // OS Any is no Win7
      {"search AUDIO.INF", 0, "1 drivers match search parameters"},
      {"search VEN_8086 Sparc", 2,
       "drivers: unknown architecture choice \"Sparc\"; choose one of: \"Any CPU\" \"x86 (32 bit)\" \"x64 (64 bit)\""},
      {"search VEN_8086 'Any CPU' 'Windows 11'", 2, "drivers: unknown OS choice \"Windows 11\"; choose one of: \"Any OS\""},
      {"search ''", 2, "drivers: Unable to Perform Driver Lookup: You must type in a File Name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drivers(c.args, out), c.code) << c.args;
    if (c.code == 0) {
      EXPECT_TRUE(HasLine(out, c.line)) << c.args << "\n" << out;
    } else {
      EXPECT_EQ(Errors().rfind(c.line, 0), 0u) << c.args << "\n" << Errors();
    }
  }
  ASSERT_EQ(Drivers("search VEN_8086 'x64 (64 bit)' 'Windows 10'", out), 0);
  EXPECT_EQ(out.substr(14, out.find('\n') - 14), "WIM\\Drivers\\Intel\\1\\net.inf") << out;  // after the date column

  const std::string index = ReadFile(folder_ + "/server/config/driver_files.txt");
  ASSERT_EQ(Drivers("reindex", out), 0) << out << Errors();
  EXPECT_TRUE(HasLine(out, "Reindexing " + folder_ + "\\MERVO_override\\WIM\\drivers ...")) << out;
  EXPECT_TRUE(HasLine(out, "3 drivers")) << out;
  EXPECT_EQ(ReadFile(folder_ + "/server/config/driver_files.txt_pre_reindex.txt"), index);
  ASSERT_EQ(Drivers("search net.inf", out), 0);
  EXPECT_NE(out.find(" WIM\\drivers\\Intel\\1\\net.inf\n"), std::string::npos) << out;
}

TEST_F(DriversCommandTest, RefusesWhatItCannotDoWithoutTouchingTheFolder) {
  ASSERT_TRUE(fs::CreateDirectories(folder_ + "/lone/server"));
  struct Case {
    std::string args;
    std::string server;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"import missing", "server", "drivers: cannot read the source folder missing: No such file or directory"},
      {"import", "server", "drivers: no source folder named"},
      {"import --cab", "server", "drivers: no source folder named"},
      {"reindex now", "server", "drivers: reindex takes no arguments"},
      {"frobnicate", "server", "drivers: unknown verb frobnicate"},
      {"import src", "lone/server", "drivers: no override folder: "},
      {"reindex", "lone/server", "drivers: no override folder: "},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Drivers(c.args, out, c.server), 2) << c.args;
    EXPECT_EQ(Errors().rfind(c.error, 0), 0u) << c.args << "\n" << Errors();
  }
  EXPECT_FALSE(fs::Exists(folder_ + "/server/config/driver_files.txt"));
  EXPECT_FALSE(fs::Exists(folder_ + "/MERVO_override/WIM"));
  EXPECT_FALSE(fs::Exists(folder_ + "/lone/server/config"));
}

}  // namespace
