// Scripts against real peers on loopback: the exact request a script sends to an echoing
// web server, the scripted POST's files, an answer past the size limit, and a peer that
// accepts a connection but never answers, cut at the run's time limit.
#include <gtest/gtest.h>

#include "erp/script_fixture.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "support/peer_process.h"
#include "support/silent_server.h"

namespace {

class ScriptPeerTest : public ScriptTest {
 protected:
  // The peer prints "READY <port>" and `Start` returns the text after that mark; `atoi` turns a
  // missing or bad answer into 0, which the assertion rejects. The placeholder file makes the
  // "web" folder the peer serves.
  void SetUp() override {
    ScriptTest::SetUp();
    WriteFile("web/placeholder", "");
    int port = std::atoi(peer_.Start({"python3", HttpPeerScript(), "--root", "web"}, "READY ").c_str());
    ASSERT_GT(port, 0);
    base_ = "http://127.0.0.1:" + std::to_string(port);
    // These runs use the slot kScriptTestRun instead of the fixture's slot 3.
    device_.slot = kScriptTestRun;
  }
  void TearDown() override {
    peer_.Stop();
    ScriptTest::TearDown();
  }

  Peer peer_;
  std::string base_;
};

TEST_F(ScriptPeerTest, TheRequestCarriesTheMethodHeadersAndBody) {
  struct Case {
    std::vector<std::string> lines;
    std::string echoed;
  };
  // The first case shows that a double quote inside a value is escaped as \" in the JSON body. The
  // second shows that a "Content-Type: " prefix is dropped and that an open set nests the next
  // value. The third shows that a GET sends no content type and no body ("CT=-", "BODY=").
  const Case cases[] = {
      {{"HTTP_POST SET_REQUEST_TYPE 'PUT'", "HTTP_POST SET_CONTENT_TYPE 'application/json'",
        "HTTP_POST SET_AUTHORIZATION 'X-Test:', TOKEN", "HTTP_POST BODY_ADD_VALUE sn, SYSTEM_SN#",
        "HTTP_POST BODY_ADD_VALUE size, '15.6\"'"},
       "METHOD=PUT\r\nCT=application/json\r\nX=tok-1\r\nBODY={\"sn\": \"SN123\" , \"size\": \"15.6\\\"\" }"},
      {{"HTTP_POST SET_CONTENT_TYPE 'Content-Type: text/plain'", "HTTP_POST SET_HEADER 'X-Test:', 'extra'",
        "HTTP_POST BODY_ADD_OPEN_SET dev", "HTTP_POST BODY_ADD_VALUE sn, 'X'"},
       "METHOD=POST\r\nCT=text/plain\r\nX=extra\r\nBODY={\"dev\": {\"sn\": \"X\" }}"},
      {{"HTTP_POST SET_REQUEST_TYPE 'GET'", "HTTP_POST SET_CONTENT_TYPE 'application/json'",
        "HTTP_POST BODY_ADD_VALUE a, 'b'"},
       // No ":" in this answer: it is kept under the key Response.
       "\"Response\":METHOD=GET\r\nCT=-\r\nX=-\r\nBODY="},
  };
  // Each case runs after the same prefix, which makes TOKEN hold "tok-1" and aims the request at
  // the peer's echo path, so SET_AUTHORIZATION with TOKEN echoes "X=tok-1".
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"VARIABLE CREATE TOKEN", "VARIABLE ASSIGN TOKEN, 'tok-1'",
                                      "HTTP_POST SET_URL '" + base_ + "/echo/x'"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("HTTP_POST EXECUTE");
    ScriptOutcome outcome = Run(lines);
    EXPECT_TRUE(outcome.completed && outcome.errors.empty()) << c.echoed;
    // The debug file keeps the exchange; the peer's echoed text follows the "  - Response: " line,
    // with CRLF line ends in the echo.
    EXPECT_NE(ReadFile("http_script_debug.txt").find("  - Sent HTTP Request\r\n  - Response: \r\n" + c.echoed),
              std::string::npos)
        << c.echoed;
  }
}

// Script lines are counted from zero, so LINE_02 is EXECUTE. The peer sends 200000 bytes, which is
// past 64 * 1024 = 65536. The run stops there, so the APPEND never runs and Result stays empty.
TEST_F(ScriptPeerTest, AnAnswerPastTheSizeLimitEndsTheRun) {
  ScriptLimits limits;
  limits.bytes = 64 * 1024;
  ScriptOutcome outcome = Run({"HTTP_POST SET_URL '" + base_ + "/big/200000'", "HTTP_POST SET_REQUEST_TYPE 'GET'",
                               "HTTP_POST EXECUTE", "VARIABLE APPEND Result, 'not reached'"},
                              limits);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.errors,
            std::vector<std::string>{"t.api: LINE_02: size limit of 65536 bytes passed by the response"});
  EXPECT_EQ(Result(), "");
}

// ScriptedHttpPost reads the request file, posts its data, writes the answer with LF line ends to
// scripts/response/item1.json and returns 0. It then deletes the request file.
TEST_F(ScriptPeerTest, TheScriptedPostSendsTheRequestFileAndLeavesTheAnswer) {
  WriteFile("scripts/request/item1.json", "{\"url\": \"" + base_ +
                                              "/echo/\", \"content_type\": \"application/json\", "
                                              "\"authorization\": \"X-Test: k\", \"data\": {\"a\": \"b\"}}");
  EXPECT_EQ(ScriptedHttpPost("item1"), 0);
  EXPECT_EQ(ReadFile("scripts/response/item1.json"), "METHOD=POST\nCT=application/json\nX=k\nBODY={\"a\": \"b\"}");
  EXPECT_FALSE(fs::Exists("scripts/request/item1.json"));
}

// SilentServer accepts the connection but never answers, so only the 2 s limit can end EXECUTE on
// LINE_01. The 30000 ms bound only shows that the run did not hang.
TEST_F(ScriptPeerTest, AStalledRequestIsCutAtTheTimeLimit) {
  SilentServer server;
  ScriptLimits limits;
  limits.seconds = 2;
  int64_t start = SteadyNowMs();
  ScriptOutcome outcome = Run({"HTTP_POST SET_URL 'http://127.0.0.1:" + std::to_string(server.port) + "/'",
                               "HTTP_POST EXECUTE", "VARIABLE APPEND Result, 'not reached'"},
                              limits);
  int64_t took = SteadyNowMs() - start;
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.errors, std::vector<std::string>{"t.api: LINE_01: time limit of 2 s reached during the request"});
  EXPECT_NE(Log().find("t.api: LINE_01: time limit of 2 s reached during the request\n"), std::string::npos);
  EXPECT_LT(took, 30000);
  EXPECT_EQ(Result(), "");
}

}  // namespace
