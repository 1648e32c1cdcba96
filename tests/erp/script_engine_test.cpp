// The interpreter without a network: values, IF blocks, the variable count, the plain-text
// answer, test runs, the faults of bad lines, the size limit and runs side by side.
#include <gtest/gtest.h>

#include <thread>

#include "chromebook/end_of_run.h"
#include "chromebook/run_context.h"
#include "erp/script_fixture.h"
#include "platform/clock.h"
#include "support/wait_until.h"

namespace {

// Both values are shared with CannedAnswer: answer_text is what each request is answered with, and
// sent_body keeps the body of the last request.
std::string answer_text;
std::string sent_body;

// Set through SetScriptTransport, this records the body, answers with answer_text and returns 0,
// so HTTP_POST EXECUTE runs without a network.
int CannedAnswer(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string& body, std::string& response, const HttpRequestLimits&) {
  sent_body = body;
  response = answer_text;
  return 0;
}

TEST_F(ScriptTest, AssignTakesLiteralsNamesAndUnknownNames) {
  // The name Result writes to user field 0, which is cleared before each case. Traced: a quoted
  // literal gives its text, SYSTEM_SN# gives the serial, and an unknown name is taken as its own
  // text. A comma inside quotes stays in the value, and Result read back gives the cleared "".
  const std::pair<const char*, const char*> cases[] = {
      {"'abc'", "abc"}, {"SYSTEM_SN#", "SN123"}, {"NOSUCHNAME", "NOSUCHNAME"}, {"'a, b'", "a, b"}, {"Result", ""}};
  for (const auto& [value, expected] : cases) {
    sys_.user_fields[0].value.clear();
    ScriptOutcome outcome =
        Run({"VARIABLE CREATE TOKEN", std::string("VARIABLE ASSIGN TOKEN, ") + value, "VARIABLE ASSIGN Result, TOKEN"});
    EXPECT_TRUE(outcome.completed && outcome.errors.empty()) << value;
    EXPECT_EQ(Result(), expected) << value;
  }
}

TEST_F(ScriptTest, SystemXmlNamesTheFileTheRunWrites) {
  sys_.asset_id = "A 7";
  // Under both filename types, with an asset id that holds a blank, SYSTEM_XML gives the same path
  // that ChromebookMakorFilePath builds. The profile is reset at the end so that later tests use
  // the default.
  for (int by_asset_id : {0, 1}) {
    ChromebookProfile profile;
    profile.makor_filename_type = by_asset_id;
    SetChromebookProfile(profile);
    Run({"VARIABLE ASSIGN Result, SYSTEM_XML"});
    EXPECT_EQ(Result(), ChromebookMakorFilePath(sys_, CurrentRunContext())) << by_asset_id;
  }
  SetChromebookProfile(ChromebookProfile());
}

TEST_F(ScriptTest, IfRunsOrSkipsItsBlock) {
  struct Case {
    const char* maker;
    const char* condition;
    const char* result;
  };
  // A line starting with } closes the block. A false condition skips straight to "after", != is
  // accepted, and the literal may stand on either side of the comparison.
  const Case cases[] = {
      {"Google", "IF SYSTEM_MFG == 'Acme'", "after"},
      {"Acme", "IF SYSTEM_MFG == 'Acme'", "inxafter"},
      {"Google", "IF SYSTEM_MFG != 'Acme'", "inxafter"},
      {"Google", "IF 'Google' == SYSTEM_MFG", "inxafter"},
  };
  for (const Case& c : cases) {
    sys_.user_fields[0].value.clear();
    sys_.manufacturer = c.maker;
    Run({c.condition, "VARIABLE APPEND Result, 'in'", "VARIABLE APPEND Result, 'x'", "} end",
         "VARIABLE APPEND Result, 'after'"});
    EXPECT_EQ(Result(), c.result) << c.maker << " " << c.condition;
  }
}

TEST_F(ScriptTest, TheThirtySecondVariableIsRefused) {
  std::vector<std::string> lines;
  // Creating V0 to V30 succeeds, and the 32nd create, for V31, is refused and logged. The later
  // assignment to V31 therefore cannot change Result, which keeps the "kept" of V30.
  for (int i = 0; i < 32; ++i) lines.push_back("VARIABLE CREATE V" + std::to_string(i));
  lines.push_back("VARIABLE ASSIGN V30, 'kept'");
  lines.push_back("VARIABLE ASSIGN Result, V30");
  lines.push_back("VARIABLE ASSIGN V31, 'lost'");
  Run(lines);
  EXPECT_NE(Log().find("VARIABLE count exceeded.  Can't create V31\n"), std::string::npos);
  EXPECT_EQ(Log().find("Can't create V30"), std::string::npos);
  EXPECT_EQ(Result(), "kept");
}

TEST_F(ScriptTest, APlainTextAnswerIsReadUnderResponse) {
  SetScriptTransport(CannedAnswer);
  answer_text = "OK";
  // An answer that is not JSON can still be read, under the name Response. A JSON answer is read
  // by its key, here Token.
  Run({"VARIABLE CREATE X", "HTTP_POST EXECUTE", "HTTP_POST GET_VALUE Response, X", "VARIABLE ASSIGN Result, X"});
  EXPECT_EQ(Result(), "OK");
  answer_text = "{\"Token\":\"abc\"}";
  Run({"HTTP_POST EXECUTE", "HTTP_POST GET_VALUE Token, Result"});
  EXPECT_EQ(Result(), "abc");
}

TEST_F(ScriptTest, TheBodyIsAlwaysOneObject) {
  SetScriptTransport(CannedAnswer);
  // Traced: values are joined by " , ". An open set nests its values, and a set left open is
  // closed at EXECUTE. A value after the close goes to the top level, and a close with no open set
  // is ignored.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"HTTP_POST BODY_ADD_VALUE t1, 'abc'", "HTTP_POST BODY_ADD_VALUE t2, 'x'"},
       "{\"t1\": \"abc\" , \"t2\": \"x\" }"},
      {{"HTTP_POST BODY_ADD_OPEN_SET dev", "HTTP_POST BODY_ADD_VALUE sn, 'X'", "HTTP_POST BODY_ADD_CLOSE_SET"},
       "{\"dev\": {\"sn\": \"X\" }}"},
      {{"HTTP_POST BODY_ADD_OPEN_SET dev", "HTTP_POST BODY_ADD_VALUE sn, 'X'"}, "{\"dev\": {\"sn\": \"X\" }}"},
      {{"HTTP_POST BODY_ADD_OPEN_SET dev", "HTTP_POST BODY_ADD_VALUE sn, 'X'", "HTTP_POST BODY_ADD_CLOSE_SET",
        "HTTP_POST BODY_ADD_VALUE a, 'b'"},
       "{\"dev\": {\"sn\": \"X\" }, \"a\": \"b\" }"},
      {{"HTTP_POST BODY_ADD_VALUE a, 'b'", "HTTP_POST BODY_ADD_CLOSE_SET"}, "{\"a\": \"b\" }"},
  };
  for (const auto& [lines, body] : cases) {
    std::vector<std::string> script = lines;
    // Each case ends with EXECUTE, so sent_body holds the body built by that case alone.
    script.push_back("HTTP_POST EXECUTE");
    Run(script);
    EXPECT_EQ(sent_body, body);
  }
}

TEST_F(ScriptTest, ATestRunLeavesItsDebugLogAndOpensIt) {
  // In a test run with no system, SYSTEM_SN# sets TOKEN to empty. The run still completes and
  // writes a debug log with CRLF lines, which the console opens exactly once.
  device_.slot = kScriptTestRun;
  device_.system = nullptr;
  ScriptOutcome outcome = Run({"VARIABLE CREATE TOKEN", "VARIABLE ASSIGN TOKEN, SYSTEM_SN#"});
  EXPECT_TRUE(outcome.completed);
  std::string debug = ReadFile("http_script_debug.txt");
  EXPECT_EQ(debug.rfind("------------------------------------------ HTTP SCRIPTING DEBUG LOG "
                        "-----------------------------------\r\n\r\nScript Name: scripts\\t.api\r\n",
                        0),
            0u);
  EXPECT_NE(debug.find("\r\nVARIABLE ASSIGN TOKEN, SYSTEM_SN#\r\n  - Set TOKEN to \r\n"), std::string::npos);
  ASSERT_EQ(console_.Documents().size(), 1u);
  EXPECT_NE(console_.Documents()[0].find("http_script_debug.txt"), std::string::npos);
  EXPECT_NE(Log().find("ParseScript stage 0  t , 9999 - Release Mutex / complete\n"), std::string::npos);
}

TEST_F(ScriptTest, BadLinesAreNamedAndDoNothing) {
  struct Case {
    const char* line;
    const char* fault;
  };
  // Each fault is reported at LINE_01, the second line, since lines are numbered from 00. Only the
  // faulty line is skipped, so the APPEND after it still makes Result "z". The same fault shows in
  // the outcome, in the server log with LF, in the debug file with CRLF, and from CheckScript with
  // the path.
  const Case cases[] = {
      {"VARIABLE ASSGN Result, 'x'", "unknown word ASSGN"},      {"VARIBLE ASSIGN Result, 'x'", "unknown word VARIBLE"},
      {"DATABASE GET_VALUE a, Result", "unknown word DATABASE"}, {"VARIABLE ASSIGN Result 'x'", "missing comma"},
      {"VARIABLE ASSIGN Result, 'x", "missing quote"},           {"IF SYSTEM_MFG == 'Google'", "no } after IF"},
  };
  device_.slot = kScriptTestRun;
  for (const Case& c : cases) {
    sys_.user_fields[0].value.clear();
    ScriptOutcome outcome = Run({"BLANK_LINE", c.line, "VARIABLE APPEND Result, 'z'"});
    std::string fault = std::string("t.api: LINE_01: ") + c.fault;
    EXPECT_EQ(outcome.errors, std::vector<std::string>{fault}) << c.line;
    EXPECT_NE(Log().find(fault + "\n"), std::string::npos) << c.line;
    EXPECT_NE(ReadFile("http_script_debug.txt").find(fault + "\r\n"), std::string::npos) << c.line;
    EXPECT_EQ(Result(), "z") << c.line;
    EXPECT_EQ(CheckScript("scripts/t.api"),
              std::vector<std::string>{"scripts/t.api: LINE_01: " + std::string(c.fault)});
  }
}

TEST_F(ScriptTest, CountAboveTheLinesOrTheLimitIsAFault) {
  // A COUNT larger than the number of lines in the file is a fault, and so is a COUNT above 1000.
  const std::pair<const char*, const char*> cases[] = {
      {"COUNT = 3\r\nLINE_00 = \"BLANK_LINE\"\r\n", "scripts/c.api: LINE_01: COUNT 3 is above the 1 lines of the file"},
      {"COUNT = 1001\r\nLINE_00 = \"BLANK_LINE\"\r\n", "scripts/c.api: LINE_01: COUNT 1001 is above 1000 lines"},
  };
  for (const auto& [rows, fault] : cases) {
    WriteFile("scripts/c.api", std::string("[SCRIPT_LINES]\r\n") + rows);
    EXPECT_EQ(CheckScript("scripts/c.api"), std::vector<std::string>{fault});
  }
}

TEST_F(ScriptTest, PassingTheSizeLimitEndsTheRun) {
  ScriptLimits limits;
  limits.bytes = 4096;
  // X starts at 16 bytes and doubles at each APPEND, reaching 4096 bytes at LINE_09. The run ends
  // there, so the line that would set Result is never reached.
  ScriptOutcome outcome = Run(
      {"VARIABLE CREATE X", "VARIABLE ASSIGN X, 'abcdefghijklmnop'", "VARIABLE APPEND X, X", "VARIABLE APPEND X, X",
       "VARIABLE APPEND X, X", "VARIABLE APPEND X, X", "VARIABLE APPEND X, X", "VARIABLE APPEND X, X",
       "VARIABLE APPEND X, X", "VARIABLE APPEND X, X", "VARIABLE APPEND X, X", "VARIABLE APPEND Result, 'not reached'"},
      limits);
  EXPECT_FALSE(outcome.completed);
  ASSERT_EQ(outcome.errors.size(), 1u);
  EXPECT_EQ(outcome.errors[0], "t.api: LINE_09: size limit of 4096 bytes passed");
  EXPECT_EQ(Result(), "");
}

TEST_F(ScriptTest, AMessageIsShownUntilEveryFieldIsFilled) {
  // The answers are queued before the run. The first window is cancelled, and the second is
  // confirmed with blanks, so the window is shown again. The third gives "J42" to the edit field,
  // while the combo takes its last choice.
  console_.Cancel();
  console_.Fill("");
  console_.Fill("J42");
  ScriptOutcome outcome = Run({"MESSAGE SET_TITLE 'Job'", "MESSAGE SET_DESCRIPTION 'Enter the job'",
                               "MESSAGE ADD_EDIT_FIELD 'Job Number'", "MESSAGE ADD_COMBO_FIELD Site, 'North', 'South'",
                               "MESSAGE DISPLAY", "MESSAGE GET_FIELD_RESULT 'Job Number', Result"});
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(Result(), "J42");
  std::vector<PromptConsole::Asked> asked = console_.AskedWindows();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].title, "Job");
  EXPECT_EQ(asked[0].description, "Enter the job");
  ASSERT_EQ(asked[0].fields.size(), 2u);
  EXPECT_EQ(asked[0].fields[1].choices, (std::vector<std::string>{"North", "South"}));
  EXPECT_NE(Log().find("  - User Canceled\n"), std::string::npos);
}

TEST_F(ScriptTest, AMessageNobodyAnswersEndsTheRun) {
  // The run does not complete with every answer a cancel. The fault names LINE_01, the DISPLAY
  // line, and the line after it never runs.
  for (int i = 0; i < 10; ++i) console_.Cancel();
  ScriptOutcome outcome = Run({"MESSAGE ADD_EDIT_FIELD F", "MESSAGE DISPLAY", "VARIABLE APPEND Result, 'no'"});
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.errors, std::vector<std::string>{"t.api: LINE_01: the operator gave no answer to the message"});
  EXPECT_EQ(Result(), "");
}

TEST_F(ScriptTest, TwoRunsAtOnceKeepTheirOwnVariables) {
  report_system_struct other = sys_;
  ScriptDevice second;
  second.slot = 4;
  second.system = &other;
  WriteScript("a.api", {"VARIABLE CREATE X", "VARIABLE ASSIGN X, 'first'", "MESSAGE ADD_EDIT_FIELD F",
                        "MESSAGE DISPLAY", "VARIABLE ASSIGN Result, X"});
  WriteScript("b.api", {"VARIABLE CREATE X", "VARIABLE ASSIGN X, 'second'", "VARIABLE ASSIGN Result, X"});
  // Run a holds the script lock while its message waits for an answer. Run b is started only once
  // a has shown its window, and the log proves that b reached the point before the lock. After the
  // answer both finish, each with its own X written to its own system.
  std::thread a([&] { ParseScript("a", device_, {}); });
  ASSERT_TRUE(WaitUntil([&] { return !console_.AskedWindows().empty(); }));
  std::thread b([&] { ParseScript("b", second, {}); });
  ASSERT_TRUE(WaitUntil([&] { return Log().find("b , 4 - Before Mutex") != std::string::npos; }));
  console_.Fill("v");
  a.join();
  b.join();
  EXPECT_EQ(Result(), "first");
  EXPECT_EQ(other.user_fields[0].value, "second");
}

TEST_F(ScriptTest, ARunThatDoesNotGetItsTurnDoesNotRun) {
  WriteScript("a.api", {"MESSAGE ADD_EDIT_FIELD F", "MESSAGE DISPLAY"});
  WriteScript("b.api", {"VARIABLE APPEND Result, 'ran'"});
  std::thread a([&] { ParseScript("a", device_, {}); });
  ASSERT_TRUE(WaitUntil([&] { return !console_.AskedWindows().empty(); }));
  // With the sleep scale cut, b gives up almost at once while a still holds the lock, yet its
  // fault still speaks of 75 s. The scale is restored before a is answered.
  double scale = SleepScale();
  SetSleepScale(0.001);
  ScriptOutcome late = ParseScript("b", device_, {});
  SetSleepScale(scale);
  console_.Fill("v");
  a.join();
  EXPECT_FALSE(late.completed);
  EXPECT_EQ(late.errors, std::vector<std::string>{"b: LINE_00: another script kept the script lock for 75 s; not run"});
  EXPECT_EQ(Result(), "");
}

TEST_F(ScriptTest, ScriptedPostRefusesNamesThatLeaveItsFolder) {
  WriteFile("x.json", "{\"url\": \"http://127.0.0.1:9/\"}");
  // A path part, an empty name, "..", or a newline each give -1 and a log line. The refused runs
  // leave x.json unchanged.
  for (const char* item : {"../x", "..\\x", "a/b", "", "..", "x\n"}) {
    EXPECT_EQ(ScriptedHttpPost(item), -1) << item;
  }
  EXPECT_EQ(ReadFile("x.json"), "{\"url\": \"http://127.0.0.1:9/\"}");
  EXPECT_NE(Log().find("is not a plain name"), std::string::npos);
}

}  // namespace
