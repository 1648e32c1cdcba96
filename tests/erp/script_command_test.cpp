// hbserver run-script and check-script as an operator runs them.
#include <gtest/gtest.h>

#include "erp/script_file.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

class ScriptCommandTest : public TempFolderTest {
 protected:
  // The script is written through FormatScriptFile, so it has the same layout the program itself
  // produces.
  void WriteScript(const std::string& path, const std::vector<std::string>& lines) {
    ScriptFile file;
    file.lines = lines;
    WriteFile(path, FormatScriptFile(file));
  }
  int Hbserver(const std::string& args, std::string& out) {
    // Standard error goes to stderr.txt in the temp folder, while standard output comes back in
    // out together with the exit code.
    return RunCommand(std::string(HB_BINARY_DIR) + "/src/hbserver " + args + " 2>stderr.txt", out);
  }
};

TEST_F(ScriptCommandTest, RunScriptMakesATestRunInTheFolder) {
  // The test later checks that these earlier lines are still at the start of the log, so a run
  // adds to the log and never replaces it.
  WriteFile("site/HBserver.log", "earlier lines\n");
  WriteScript("site/scripts/good.api", {"VARIABLE CREATE X", "VARIABLE ASSIGN X, 'abc'"});
  WriteScript("site/scripts/bad.api", {"VARIABLE ASSIGN X 'abc'", "BLANK_LINE"});
  WriteScript("site/scripts/ask.api", {"MESSAGE ADD_EDIT_FIELD F", "MESSAGE DISPLAY"});
  struct Case {
    const char* args;
    int code;
    const char* fault;
  };
  // A name given without an extension is read as name.api. Exit code 0 means the run completed,
  // and 1 means a fault, whose one line goes to standard error.
  const Case cases[] = {
      {"--folder site good", 0, ""},
      {"--folder site --limit-seconds 5 bad.api", 1, "bad.api: LINE_00: missing comma\n"},
      // Nobody can answer a prompt from the command line.
      {"--folder site ask", 1, "ask.api: LINE_01: the operator gave no answer to the message\n"},
      {"--folder site missing", 1, "missing.api: LINE_00: cannot read scripts\\missing.api\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Hbserver(std::string("run-script ") + c.args, out), c.code) << c.args;
    EXPECT_EQ(ReadFile("stderr.txt"), c.fault) << c.args;
  }
  // Even a script that cannot be read leaves a debug file naming the path that was tried.
  EXPECT_NE(ReadFile("site/http_script_debug.txt").find("Script Name: scripts\\missing.api"), std::string::npos);
  std::string log = ReadFile("site/HBserver.log");
  EXPECT_EQ(log.rfind("earlier lines\n", 0), 0u);
  EXPECT_NE(log.find("ParseScript stage 0  good , 9999 - Release Mutex / complete\n"), std::string::npos);
}

TEST_F(ScriptCommandTest, CheckScriptNamesEachFault) {
  WriteScript("a.api",
              {"VARIABLE CREATE X", "VARIABLE ASIGN X, 'a'", "IF X == 'a'", "HTTP_POST SET_HEADER 'X-A:' 'b'"});
  WriteScript("b.cfg", {"HTTP_POST EXECUTE", "DATABASE GET_VALUE a, b"});
  WriteScript("c.api", {"BLANK_LINE"});
  std::string out;
  // Every faulty line of every file is reported, in order, and any fault makes the exit code 1. In
  // the .cfg file HTTP_POST is an unknown word, while the DATABASE line passes there.
  EXPECT_EQ(Hbserver("check-script a.api b.cfg c.api", out), 1);
  EXPECT_EQ(out,
            "a.api: LINE_01: unknown word ASIGN\n"
            "a.api: LINE_02: no } after IF\n"
            "a.api: LINE_03: missing comma\n"
            "b.cfg: LINE_00: unknown word HTTP_POST\n");
  EXPECT_EQ(Hbserver("check-script c.api", out), 0);
  EXPECT_EQ(out, "");
  // With no file names at all, the command is refused with exit code 2.
  EXPECT_EQ(Hbserver("check-script", out), 2);
}

TEST_F(ScriptCommandTest, RunScriptRefusesBadArguments) {
  std::string out;
  // Exit code 2 is given for no arguments, a limit that is not a number, a limit of zero, two
  // script names, or --folder with no folder after it.
  for (const char* args : {"", "--limit-seconds x a", "--limit-seconds 0 a", "a b", "--folder"}) {
    EXPECT_EQ(Hbserver(std::string("run-script ") + args, out), 2) << args;
  }
}

}  // namespace
