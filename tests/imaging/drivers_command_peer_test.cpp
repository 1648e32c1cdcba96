// hbserver drivers, run as an operator runs it on a stopped server's folder.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/command_folder.h"
#include "imaging/driver_import.h"
#include "imaging/driver_index.h"
#include "imaging/driver_source_tree.h"
#include "platform/fs.h"
#include "support/gate.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

// Each test gets a server folder with an empty config folder, the driver packages under src, and a
// MERVO_override folder beside the server folder. Imports copy into that override folder. A server
// folder without such a sibling is refused, as the lone/server cases show.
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
    // Runs the built hbserver binary through the shell, with the paths single-quoted. stdout comes
    // back in out and the exit code is returned. server is taken relative to the temporary folder.
    return RunCommand(std::string(HB_BINARY_DIR) + "/src/hbserver drivers --folder '" + folder_ + "/" + server +
                          "' " + args + " 2>'" + folder_ + "/stderr.txt'",
                      out);
  }
  // stderr.txt is overwritten by each Drivers call, so this reads the last call's errors only.
  std::string Errors() { return ReadFile(folder_ + "/stderr.txt"); }
};

// The leading newline lets the first line match. The line must be followed by a newline, so a last
// line without one is not found.
bool HasLine(const std::string& out, const std::string& line) {
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(DriversCommandTest, ImportsSearchesAndReindexesTheRepository) {
  std::string out;
  // The relative source shows joined to the temporary folder with "/", while the parts found below
  // it use "\\". Packages are copied to numbered folders under WIM\\Drivers.
  ASSERT_EQ(Drivers("import src", out), 0) << out << Errors();
  EXPECT_TRUE(HasLine(out, "Searching " + folder_ + "/src ...")) << out;
  EXPECT_TRUE(HasLine(out, "  Importing " + folder_ + "/src\\Intel\\sub\\nested.inf")) << out;
  EXPECT_TRUE(HasLine(out, "Copying  " + folder_ + "\\MERVO_override\\WIM\\Drivers\\Intel\\1")) << out;
  const std::string elapsed = "\\d\\d:\\d\\d:\\d\\d";
  EXPECT_TRUE(std::regex_search(out, std::regex("\n(Driver Repository Imported in: " + elapsed + "    Saving\\.\\.\\.\\. Complete)\n")))
      << out;
  EXPECT_TRUE(HasLine(out, "3 new drivers")) << out;
  // Two package folders and three INF files: the nested INF counts as a driver, and readme.txt
  // does not.
  EXPECT_TRUE(std::regex_search(out, std::regex("\nFOLDERS: 2        TIME   : " + elapsed + "\nDRIVERS: 3      \n"))) << out;
  // The UTF-16LE INF file was copied into package folder 2.
  EXPECT_TRUE(fs::IsNonEmptyFile(folder_ + "/MERVO_override/WIM/Drivers/Realtek/2/audio.inf"));

  struct Case {
    std::string args;
    int code;
    std::string line;  // a line of the output, or the start of the error
  };
  // Exit code 0 comes with a result line, 2 with a message on stderr. The OS choice, or both
  // choices, may be left off. ven_8086 shows the hardware ID match ignores case.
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
      // rfind(prefix, 0) == 0 checks that stderr starts with the expected text, so only the head
      // of longer messages, such as the full choice lists, is fixed.
      EXPECT_EQ(Errors().rfind(c.line, 0), 0u) << c.args << "\n" << Errors();
    }
  }
  ASSERT_EQ(Drivers("search VEN_8086 'x64 (64 bit)' 'Windows 10'", out), 0);
  // Each result line starts with a 10-character date and four spaces, so the path starts at offset
  // 14.
  EXPECT_EQ(out.substr(14, out.find('\n') - 14), "WIM\\Drivers\\Intel\\1\\net.inf") << out;  // after the date column

  // The index bytes are kept to compare with the copy that reindex leaves beside the new index.
  const std::string index = ReadFile(folder_ + "/server/config/driver_files.txt");
  ASSERT_EQ(Drivers("reindex", out), 0) << out << Errors();
  EXPECT_TRUE(HasLine(out, "Reindexing " + folder_ + "\\MERVO_override\\WIM\\drivers ...")) << out;
  EXPECT_TRUE(HasLine(out, "3 drivers")) << out;
  EXPECT_EQ(ReadFile(folder_ + "/server/config/driver_files.txt_pre_reindex.txt"), index);
  ASSERT_EQ(Drivers("search net.inf", out), 0);
  // After reindex, the stored paths use the lower-case "drivers" folder name the reindex walked,
  // not the "Drivers" the import wrote.
  EXPECT_NE(out.find(" WIM\\drivers\\Intel\\1\\net.inf\n"), std::string::npos) << out;
}

// An index saved with CR LF line ends reads as the LF one, and is written back without "\r".
TEST_F(DriversCommandTest, ACrLfIndexReadsAndSavesCleanly) {
  std::string out, before;
  ASSERT_EQ(Drivers("import src/Intel", out), 0) << out << Errors();
  const std::string search = "search VEN_8086 'x64 (64 bit)' 'Windows 10'";
  ASSERT_EQ(Drivers(search, before), 0);
  const std::string index = folder_ + "/server/config/driver_files.txt";
  // Rewrites the saved index with CR LF line ends, so the next search reads that form.
  ASSERT_TRUE(fs::SaveFile(index, fs::ToCrLf(ReadFile(index))));
  ASSERT_EQ(Drivers(search, out), 0) << Errors();
  EXPECT_EQ(out, before);
  ASSERT_EQ(Drivers("import src/Realtek", out), 0) << out << Errors();
  const std::string saved = ReadFile(index);
  // The second import rewrote the whole index: no CR is left, and the first package's lines are
  // still there.
  EXPECT_EQ(saved.find('\r'), std::string::npos);
  EXPECT_NE(saved.find("\nWIM\\Drivers\\Intel\\1\\net.inf\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\n5F5E1000\n"), std::string::npos) << saved;  // the Intel package time as written
}

// A server importing into the same folder holds its lock file: the command is turned away
// at once (it does not wait), and once the server is done it adds to the server's index.
TEST_F(DriversCommandTest, TheCommandIsTurnedAwayWhileAServerOnTheFolderImports) {
  std::string error;
  // Makes this process act on the server folder, so the ImportDrivers call below runs in-process
  // as the server's import.
  ASSERT_TRUE(EnterCommandFolder(folder_ + "/server", error)) << error;
  // Starts the in-process import from an empty published index.
  PublishDriverIndex(std::make_shared<const DriverIndex>());
  ASSERT_TRUE(driver_source::Write(folder_ + "/more"));
  Gate gate;
  auto server = std::async(std::launch::async, [&] {
    // The progress callback arrives at the gate. The test waits for that arrival before running
    // the command, and opens the gate only after both commands were refused.
    return ImportDrivers({folder_ + "/src/Intel"}, false, [&gate](const std::string&) { gate.Arrive(); });
  });
  ASSERT_TRUE(gate.WaitArrived());
  std::string out;
  const std::string more = "import '" + folder_ + "/more/Realtek'";
  // Exit code 2 right away: the command does not wait for the running import.
  EXPECT_EQ(Drivers(more, out), 2);
  EXPECT_EQ(Errors(), "drivers: an import or reindex of this folder is already running (here or in its server)\n");
  EXPECT_EQ(Drivers("reindex", out), 2);
  gate.Open();
  EXPECT_EQ(server.get(), 2);
  ASSERT_EQ(Drivers(more, out), 0) << out << Errors();
  // The new package is numbered 2, after the server's package 1, so the command read the index the
  // server had saved.
  EXPECT_TRUE(HasLine(out, "Copying  " + folder_ + "\\MERVO_override\\WIM\\Drivers\\Realtek\\2")) << out;
  ASSERT_EQ(Drivers("search .inf", out), 0);
  // Three drivers: the two INF files of the server's import and the one from the command.
  EXPECT_TRUE(HasLine(out, "3 drivers match search parameters")) << out;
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
  // The folder checks follow the whole list, so no refused case may create the index, the WIM
  // folder or lone/server/config.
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
