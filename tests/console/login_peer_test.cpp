// Console login on the real server, driven with curl: which paths each kind of session gets
// (one table), the failed-login delay and the lockout, the audit lines, streams that end with
// their session, and the account file as Python's hashlib reads it.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>

#include "support/console_connection.h"
#include "support/run_command.h"
#include "support/server_peer_test.h"
#include "support/server_process.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// status and seconds come from the trailer that curl's -w writes, and headers and body from -i
// output.
struct Reply {
  int status = 0;
  std::string headers;  // lower case
  std::string body;
  double seconds = 0;
};

// A browser's cookie jar and the token its session gave.
struct Browser {
  std::string jar;
  std::string token;
};

// Wraps text for the shell in single quotes. An embedded quote becomes '\'' so it closes, escapes
// and reopens, which turns it's into 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Finds "key":" and returns the text up to the next quote, with no escape handling. The skip is
// key.size() + 4: for "token" that is 5 + 4 = 9, the two quotes, the colon and the opening quote.
// A missing key gives "".
std::string JsonText(const std::string& json, const std::string& key) {
  size_t at = json.find("\"" + key + "\":\"");
  if (at == std::string::npos) return {};
  at += key.size() + 4;
  return json.substr(at, json.find('"', at) - at);
}

Reply Parse(const std::string& out) {
  Reply r;
  // The -w trailer follows the last newline, so everything before it is the reply.
  size_t last = out.rfind('\n');
  std::string tail = last == std::string::npos ? out : out.substr(last + 1);
  std::sscanf(tail.c_str(), "%d %lf", &r.status, &r.seconds);
  std::string head = out.substr(0, last == std::string::npos ? 0 : last);
  // With -i the answer's headers come first (the last block of them).
  size_t split = head.find("\r\n\r\n");
  r.headers = head.substr(0, split);
  // Lower-cased so that header names such as Set-Cookie and Retry-After can be found whatever case
  // the server used.
  for (char& c : r.headers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  r.body = split == std::string::npos ? std::string() : head.substr(split + 4);
  return r;
}

// Reads a console answer on its own socket (an event stream, to see when the server ends
// it) until `text` came (true), or the server closed, or `ms` passed.
bool ReadUntilText(ConsoleConnection& connection, const std::string& text, int64_t ms) {
  // An empty `text` never matches, so the read lasts until the server closes or `ms` passes. Tests
  // use this to wait for a stream to end.
  connection.ReadUntil([&text](const std::string& s) { return !text.empty() && s.find(text) != std::string::npos; }, ms);
  return !text.empty() && connection.Received().find(text) != std::string::npos;
}

class LoginPeerTest : public ServerPeerTest {
 protected:
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_->ConsolePort()) + path;
  }

  // curl with the browser's jar (none for ""); `args` are more of curl's arguments.
  Reply Curl(const Browser* browser, const std::string& method, const std::string& path,
             const std::string& args = {}) {
    // --max-time 20 bounds every call, so a request that hangs fails the test instead of stalling
    // it.
    std::string command = "curl -s -i -X " + method + " -w '\\n%{http_code} %{time_total}' --max-time 20 ";
    if (browser) {
      command += "-b " + Quote(browser->jar) + " -c " + Quote(browser->jar) + " ";
      // The token is sent only once the browser has one. Browsers that have not yet called Session
      // or Login send only cookies.
      if (!browser->token.empty()) command += "-H " + Quote("X-HB-Token: " + browser->token) + " ";
    }
    std::string out;
    // `args` come before the URL, so callers can add headers or form fields. With a null browser,
    // callers can also supply their own Cookie header.
    RunCommand(command + args + " " + Quote(Url(path)), out);
    return Parse(out);
  }

  // The session cookie in the browser's jar, as a Cookie header's text ("" when none).
  std::string Cookie(const Browser& b) {
    // The jar exists only after curl has saved a cookie into it, so a browser that was never given
    // one gets "".
    if (::access(b.jar.c_str(), F_OK) != 0) return {};
    // ReadFile takes a path relative to the temp folder, so folder_ and its slash are cut off.
    std::string jar = ReadFile(b.jar.substr(folder_.size() + 1));
    size_t at = jar.find("hbsession\t");
    if (at == std::string::npos) return {};
    // In the jar the cookie name is followed by a tab and then the value up to the end of the
    // line. The 10 is the length of "hbsession\t".
    return "hbsession=" + jar.substr(at + 10, jar.find('\n', at) - at - 10);
  }

  // Each browser gets its own numbered jar, so sessions in one test never share cookies.
  Browser NewBrowser() { return Browser{folder_ + "/jar" + std::to_string(++browsers_), ""}; }

  // GET /api/session; the token it gives.
  Reply Session(Browser& b) {
    Reply r = Curl(&b, "GET", "/api/session");
    if (r.status == 200) b.token = JsonText(r.body, "token");
    return r;
  }

  Reply Login(Browser& b, const std::string& name, const std::string& password) {
    Reply r = Curl(&b, "POST", "/api/login",
                   "--data-urlencode " + Quote("name=" + name) + " --data-urlencode " + Quote("password=" + password));
    // The token is replaced only on success, so a failed login leaves the earlier token in place.
    if (r.status == 200) b.token = JsonText(r.body, "token");
    return r;
  }

  Reply Operators(Browser& admin, const std::map<std::string, std::string>& form) {
    std::string args;
    // std::map sends the fields sorted by key. Each is URL-encoded on its own.
    for (const auto& [key, value] : form) args += "--data-urlencode " + Quote(key + "=" + value) + " ";
    return Curl(&admin, "POST", "/api/operators", args);
  }

  // The account file, wherever the server keeps it.
  std::string AccountFile() const {
    // The first place that exists wins. If neither exists yet, the result is "".
    for (const char* place : {"/MERVO_override/config/login.pass", "/HBserver/config/login.pass"}) {
      if (::access((folder_ + place).c_str(), F_OK) == 0) return folder_ + place;
    }
    return {};
  }

  int Oracle(const std::string& args, std::string& out) {
    // stderr is merged into `out` so a failing check shows why. The return value is the script's
    // exit status.
    return RunCommand("python3 " + std::string(HB_SOURCE_DIR) + "/tests/operators/login_pass_oracle.py " + args + " 2>&1",
                      out);
  }

  int browsers_ = 0;
};

TEST_F(LoginPeerTest, EachKindOfSessionGetsItsPathsAndNoMore) {
  WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = 1\n");
  ASSERT_NO_FATAL_FAILURE(StartWithConsole());

  Browser none = NewBrowser();
  Browser anonymous = NewBrowser();
  ASSERT_EQ(Session(anonymous).status, 200);
  EXPECT_NE(Curl(&anonymous, "GET", "/api/session").headers.find("cache-control: no-store"), std::string::npos);
  Browser admin = NewBrowser();
  Reply login = Login(admin, "Administrator", "tamvi");
  ASSERT_EQ(login.status, 200) << login.body;
  EXPECT_NE(login.headers.find("set-cookie: hbsession="), std::string::npos);
  EXPECT_NE(login.headers.find("; httponly; samesite=strict; path=/"), std::string::npos) << login.headers;
  EXPECT_NE(login.body.find("\"kind\":\"administrator\""), std::string::npos) << login.body;
  Reply added = Operators(admin, {{"action", "add"}, {"name", "Pat"}, {"password", "pxe-Secret-77"},
                                  {"group", ""}, {"privileges", "PXE Configuration"}});
  ASSERT_EQ(added.status, 200) << added.body;
  Browser pxe = NewBrowser();
  Reply pxe_login = Login(pxe, "Pat", "pxe-Secret-77");
  ASSERT_EQ(pxe_login.status, 200) << pxe_login.body;
  EXPECT_NE(pxe_login.body.find("\"privileges\":[\"PXE Configuration\"]"), std::string::npos) << pxe_login.body;

  // No real status is 0, so this marks a path where only 401 and 403 are ruled out.
  constexpr int OPEN = 0;  // /api/open: whatever the document's state, not refused
  struct Path {
    const char* method;
    std::string path;
  };
  // Paths with {token} get the row's token put in place. The event streams are read on a raw
  // connection because their body does not end.
  const std::vector<Path> paths = {
      {"GET", "/api/state"},
      {"POST", "/api/command?id=10015"},
      {"POST", "/api/command?id=10051"},
      {"GET", "/api/panel?name=PXE%20Configuration"},
      {"GET", "/api/panel?name=Database%20Configuration"},
      {"GET", "/api/operators"},
      {"GET", "/api/events"},
      {"GET", "/monitor"},  // the page of the server panel's restricted button "monitor"
      {"GET", "/static/monitor.html"},
      {"GET", "/api/open?id=4011&token={token}"},
      {"GET", "/api/document?id=1&token={token}"},
      {"GET", "/api/panel/picture?name=Reporting%20Configuration&key=label_preview&token={token}"},
      {"GET", "/api/monitor/events?token={token}"},
      {"GET", "/api/monitor/thumbnail?ip=10.0.0.9&token={token}"},
      {"POST", "/api/close?box=999999"},  // a token-checked change; no such box
  };
  // Administrator is checked with the login-required switch on: the restricted controls
  // stay locked for it.
  struct Row {
    const char* who;
    Browser* browser;
    bool switch_on;
    std::vector<int> statuses;  // one per path
  };
  // Each row gives one status for each path, in the order above.
  const std::vector<Row> rows = {
      {"no session", &none, false, {401, 401, 401, 401, 401, 401, 401, 200, 200, 401, 401, 401, 401, 401, 401}},
      {"anonymous", &anonymous, false, {200, 200, 200, 200, 200, 403, 200, 200, 200, OPEN, 404, 404, 200, 404, 404}},
      {"operator with PXE Configuration", &pxe, false,
       {200, 200, 403, 200, 403, 403, 200, 403, 403, OPEN, 404, 403, 403, 403, 404}},
      {"Administrator, login required", &admin, true,
       {200, 403, 403, 403, 403, 200, 200, 403, 403, OPEN, 404, 403, 403, 403, 404}},
      {"no session, login required", &none, true, {401, 401, 401, 401, 401, 401, 401, 200, 200, 401, 401, 401, 401, 401, 401}},
  };
  for (const Row& row : rows) {
    // The switch is never turned off, so every row after this one runs with login required,
    // whatever its own flag says.
    if (row.switch_on) {
      Reply on = Operators(admin, {{"action", "settings"}, {"loginRequired", "1"}, {"durationType", "0"},
                                   {"restriction", "0"}});
      ASSERT_EQ(on.status, 200) << on.body;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
      std::string path = paths[i].path;
      if (size_t at = path.find("{token}"); at != std::string::npos) path.replace(at, 7, row.browser->token);
      // The events path has no placeholder but still needs the row's token as its query.
      if (path == "/api/events") path += "?token=" + row.browser->token;
      Reply r;
      // Only the status line and headers are read. The status is taken from the first line, and a
      // refused stream also keeps the body that followed.
      if (path.find("/events?") != std::string::npos) {
        // The stream's status line is all this row needs.
        ConsoleConnection stream(server_->ConsolePort(), "GET", path, "", Cookie(*row.browser));
        ReadUntilText(stream, "\r\n\r\n", 10000);
        std::sscanf(stream.Received().c_str(), "HTTP/1.1 %d", &r.status);
        size_t body = stream.Received().find("\r\n\r\n");
        if (r.status != 200 && body != std::string::npos) r.body = stream.Received().substr(body + 4);
      } else {
        r = Curl(row.browser, paths[i].method, path);
      }
      if (row.statuses[i] == OPEN) {
        EXPECT_NE(r.status, 401) << row.who << " " << path;
        EXPECT_NE(r.status, 403) << row.who << " " << path;
        continue;
      }
      EXPECT_EQ(r.status, row.statuses[i]) << row.who << ": " << paths[i].method << " " << path << " " << r.body;
      // Refusals on pages and API paths alike carry the same access message in their body.
      if (r.status == 403 && path.find("/events?") == std::string::npos) {  // a page's 403 is JSON too
        EXPECT_NE(r.body.find("Your operator account has no access to"), std::string::npos) << row.who << " " << path;
      }
      if (r.status == 401) {
        // The 401 body says whether the login form is required.
        EXPECT_EQ(r.body, row.switch_on ? "{\"login\":true}" : "{\"login\":false}") << row.who << " " << path;
      }
    }
  }
  // A session's cookie with another session's token, and a change without a token, are refused.
  Browser crossed{admin.jar, pxe.token};
  EXPECT_EQ(Curl(&crossed, "POST", "/api/command?id=10015").status, 403);
  EXPECT_EQ(Curl(&crossed, "GET", "/api/state").status, 403);
  ConsoleConnection crossed_stream(server_->ConsolePort(), "GET", "/api/events?token=" + pxe.token, "", Cookie(admin));
  ReadUntilText(crossed_stream, "\r\n\r\n", 10000);
  EXPECT_EQ(crossed_stream.Received().rfind("HTTP/1.1 403", 0), 0u) << crossed_stream.Received();
  Browser tokenless{pxe.jar, ""};
  EXPECT_EQ(Curl(&tokenless, "POST", "/api/command?id=10015").status, 403);
  // Opening a document without the token is refused like any other change.
  EXPECT_EQ(Curl(&tokenless, "GET", "/api/open?id=4011").status, 403);
  // The switch ended the anonymous session; without login a page is sent to the login form.
  EXPECT_EQ(Curl(&anonymous, "GET", "/api/state").status, 401);
  EXPECT_EQ(Curl(&anonymous, "GET", "/api/session").body, "{\"login\":true}");
  // The refusals Pat met above are written to the audit log.
  EXPECT_TRUE(server_->WaitForLog("AUDIT: refused operator \"Pat\" from 127.0.0.1")) << server_->Log();
}

TEST_F(LoginPeerTest, AFailedLoginAnswersAfterTwoSecondsAndTheSixthIsLockedOut) {
  WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = 1\n");
  ASSERT_NO_FATAL_FAILURE(StartWithConsole());
  // Five failures at once (unknown names and a wrong password alike) from one address.
  std::string script;
  const std::vector<std::pair<std::string, std::string>> tries = {
      {"Nobody", "Zq9-wrong-pass"}, {"Administrator", "Zq9-wrong-pass"}, {"Typed-Secret-9", "Zq9-wrong-pass"},
      {"Administrator", "tamvi2"}, {"administrator", "tamvi"}};
  for (size_t i = 0; i < tries.size(); ++i) {
    script += "curl -s -i -w '\\n%{http_code} %{time_total}' --max-time 20 --data-urlencode " +
              Quote("name=" + tries[i].first) + " --data-urlencode " + Quote("password=" + tries[i].second) + " " +
              Quote(Url("/api/login")) + " > " + Quote(folder_ + "/try" + std::to_string(i)) + " & ";
  }
  std::string out;
  ASSERT_EQ(RunCommand(script + "wait", out), 0);
  for (size_t i = 0; i < tries.size(); ++i) {
    Reply r = Parse(ReadFile("try" + std::to_string(i)));
    EXPECT_EQ(r.status, 401) << tries[i].first;
    // Unknown names and wrong passwords get the same body, so the reply does not show which names
    // exist.
    EXPECT_EQ(r.body, "{\"error\":\"Invalid Password\"}") << tries[i].first;
    EXPECT_GE(r.seconds, 2.0) << tries[i].first;
  }
  // Locked: the right password too, and at once.
  Browser b = NewBrowser();
  Reply locked = Login(b, "Administrator", "tamvi");
  EXPECT_EQ(locked.status, 429) << locked.body;
  EXPECT_NE(locked.headers.find("retry-after: "), std::string::npos) << locked.headers;
  // 13 is the length of "retry-after: ". The lock is expected to have between 25 and 30 seconds
  // left.
  int retry = std::atoi(locked.headers.substr(locked.headers.find("retry-after: ") + 13).c_str());
  EXPECT_GT(retry, 25);
  EXPECT_LE(retry, 30);
  EXPECT_EQ(Login(b, "Administrator", "tamvi").status, 429);
  // Too long a password is refused as such.
  EXPECT_EQ(Login(b, "Administrator", std::string(84, 'x')).status, 400);

  ASSERT_TRUE(server_->WaitForLog("AUDIT: lockout operator")) << server_->Log();
  std::string log = server_->Log();
  // A name that is no operator's (perhaps a password typed into the name field) is not written.
  EXPECT_NE(log.find("AUDIT: login failed operator \"(unknown)\" from 127.0.0.1"), std::string::npos) << log;
  EXPECT_NE(log.find("AUDIT: login failed operator \"Administrator\" from 127.0.0.1"), std::string::npos) << log;
  // One line per lock, however often it refuses.
  const std::string refused = "AUDIT: login refused while locked operator \"Administrator\" from 127.0.0.1";
  size_t first = log.find(refused);
  EXPECT_NE(first, std::string::npos) << log;
  // There were two locked-out attempts above, but only one such audit line is allowed.
  EXPECT_EQ(log.find(refused, first + 1), std::string::npos) << log;
  // No tried password, hash prefix or name unknown to the server may appear anywhere in the log.
  for (const char* secret : {"Zq9-wrong-pass", "tamvi2", "$scrypt$", "Typed-Secret-9", "Nobody"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log";
  }
}

TEST_F(LoginPeerTest, ChangedPrivilegesReachALiveLoginAndAChangedPasswordEndsIt) {
  WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = 1\n");
  ASSERT_NO_FATAL_FAILURE(StartWithConsole());
  Browser admin = NewBrowser();
  ASSERT_EQ(Login(admin, "Administrator", "tamvi").status, 200);
  ASSERT_EQ(Operators(admin, {{"action", "add"}, {"name", "Pat"}, {"password", "pxe-Secret-77"}, {"group", ""},
                              {"privileges", "PXE Configuration"}})
                .status,
            200);
  Browser pat = NewBrowser();
  ASSERT_EQ(Login(pat, "Pat", "pxe-Secret-77").status, 200);
  EXPECT_EQ(Curl(&pat, "GET", "/api/panel?name=PXE%20Configuration").status, 200);
  EXPECT_EQ(Curl(&pat, "GET", "/api/panel?name=Database%20Configuration").status, 403);
  Reply changed = Operators(admin, {{"action", "privileges"}, {"name", "Pat"}, {"group", ""},
                                    {"privileges", "Database Configuration"}});
  ASSERT_EQ(changed.status, 200) << changed.body;
  // Pat's session sees the new privileges on the next request, with no new login.
  EXPECT_EQ(Curl(&pat, "GET", "/api/panel?name=PXE%20Configuration").status, 403);
  EXPECT_EQ(Curl(&pat, "GET", "/api/panel?name=Database%20Configuration").status, 200);
  EXPECT_NE(Curl(&pat, "GET", "/api/session").body.find("\"privileges\":[\"Database Configuration\"]"),
            std::string::npos);

  // Administrator's own change keeps its login; Pat's new password ends Pat's.
  ASSERT_EQ(Operators(admin, {{"action", "password"}, {"name", "Administrator"}, {"password", "adm-Secret-5"}}).status,
            200);
  // Administrator changed its own password through this session, and the session is still valid.
  EXPECT_EQ(Curl(&admin, "GET", "/api/state").status, 200);
  ASSERT_EQ(Operators(admin, {{"action", "password"}, {"name", "Pat"}, {"password", "pxe-Secret-78"}}).status, 200);
  // Changing Pat's password ended Pat's session, while Administrator's session was not affected.
  EXPECT_EQ(Curl(&pat, "GET", "/api/state").status, 401);
  EXPECT_EQ(Curl(&admin, "GET", "/api/state").status, 200);
  EXPECT_TRUE(server_->WaitForLog("AUDIT: password change end operator \"Pat\" from 127.0.0.1")) << server_->Log();
}

TEST_F(LoginPeerTest, ALoginReplacesTheBrowsersSessionAndLogoutEndsItAndItsEventStream) {
  WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = 1\n");
  ASSERT_NO_FATAL_FAILURE(StartWithConsole());
  Browser admin = NewBrowser();
  ASSERT_EQ(Login(admin, "Administrator", "tamvi").status, 200);
  // A login replaces the browser's earlier session.
  const std::string earlier = "-H " + Quote("Cookie: " + Cookie(admin)) + " -H " + Quote("X-HB-Token: " + admin.token);
  EXPECT_EQ(Curl(nullptr, "GET", "/api/state", earlier).status, 200);
  ASSERT_EQ(Login(admin, "Administrator", "tamvi").status, 200);
  // The old credentials stop working once the same jar logs in again.
  EXPECT_EQ(Curl(nullptr, "GET", "/api/state", earlier).status, 401);
  ConsoleConnection stream(server_->ConsolePort(), "GET", "/api/events?token=" + admin.token, "", Cookie(admin));
  // Waits for the first event, so the stream is known to be open before the logout.
  ASSERT_TRUE(ReadUntilText(stream, "data: ", 10000)) << stream.Received();

  // Logout is a change and needs the right token.
  EXPECT_EQ(Curl(&admin, "POST", "/api/logout", "-H 'X-HB-Token: wrong'").status, 403);
  Reply out = Curl(&admin, "POST", "/api/logout");
  EXPECT_EQ(out.status, 200) << out.body;
  // The reply expires the cookie.
  EXPECT_NE(out.headers.find("max-age=0"), std::string::npos) << out.headers;
  // The stream ends with its session, well before the read's own bound.
  ReadUntilText(stream, "", 60000);
  EXPECT_TRUE(stream.Closed());
  EXPECT_EQ(Curl(&admin, "GET", "/api/state").status, 401);
  EXPECT_TRUE(server_->WaitForLog("AUDIT: logout operator \"Administrator\" from 127.0.0.1")) << server_->Log();
  EXPECT_NE(server_->Log().find("AUDIT: login operator \"Administrator\" from 127.0.0.1\n"), std::string::npos);
}

TEST_F(LoginPeerTest, PythonReadsTheAccountFileAndAnOlderHashIsRewrittenAtLogin) {
  WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = 1\n");
  ASSERT_NO_FATAL_FAILURE(StartWithConsole());
  // The server writes the account file some time after it starts, so the test waits until it
  // exists.
  ASSERT_TRUE(WaitUntil([this] { return !AccountFile().empty(); }, 20000));
  Browser admin = NewBrowser();
  ASSERT_EQ(Login(admin, "Administrator", "tamvi").status, 200);
  ASSERT_EQ(Operators(admin, {{"action", "add"}, {"name", "Robin"}, {"password", "r0bin pass"}, {"group", ""},
                              {"privileges", "Database Configuration"}})
                .status,
            200);
  // The server is stopped and released before the Python script reads the file, so nothing writes
  // to the file during the checks.
  ASSERT_EQ(server_->Stop(SIGTERM), 1);
  server_.reset();
  const std::string file = AccountFile();
  std::string out;
  ASSERT_EQ(Oracle("check " + Quote(file) + " Administrator tamvi", out), 0) << out;
  // The password contains a space, so it is quoted as one argument.
  ASSERT_EQ(Oracle("check " + Quote(file) + " Robin 'r0bin pass'", out), 0) << out;

  // An operator written with the older SHA-1 form (by Python) logs in, and its record is
  // then the scrypt form of the same password.
  ASSERT_EQ(Oracle("add-legacy " + Quote(file) + " Legacy 'old-Pass 1' 004", out), 0) << out;
  ASSERT_EQ(Oracle("show " + Quote(file), out), 0) << out;
  EXPECT_NE(out.find("Legacy||4|sha1"), std::string::npos) << out;
  ASSERT_NO_FATAL_FAILURE(StartWithConsole());
  // The test waits for a log line mentioning the older form before it logs in.
  EXPECT_TRUE(server_->WaitForLog("sha1")) << server_->Log();
  Browser legacy = NewBrowser();
  Reply login = Login(legacy, "Legacy", "old-Pass 1");
  ASSERT_EQ(login.status, 200) << login.body;
  EXPECT_NE(login.body.find("\"privileges\":[\"PXE Configuration\"]"), std::string::npos) << login.body;
  // The record may be rewritten after the login reply is sent, so the test polls the file until it
  // holds the newer form.
  EXPECT_TRUE(WaitUntil([&] {
    std::string shown;
    return Oracle("show " + Quote(file), shown) == 0 && shown.find("Legacy||4|scrypt") != std::string::npos;
  }));
  EXPECT_EQ(Oracle("check " + Quote(file) + " Legacy 'old-Pass 1'", out), 0) << out;
}

}  // namespace
