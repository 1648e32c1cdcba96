/*
 * Tests the console session table: random ids and tokens, idle and time-restricted expiry driven
 * by a hand-advanced clock, the size bound and its eviction order, bulk endings for anonymous
 * pages and changed passwords, and session cookie parsing. The Fixture gives each test a 60-second
 * idle limit, a clock in milliseconds and a callback that records every reported end with its
 * reason. The tests can therefore check both a session's ended flag and how many times its end was
 * reported. Two tests use real collaborators: the operators' logged-in state and the login worker
 * thread.
 */
#include "console/console_sessions.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "console/login_routes.h"
#include "operators/operators.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// now counts milliseconds while the idle limit of 60 is in seconds, which is why tests advance the
// clock by 59000 and 60000 to straddle it.
struct Fixture {
  int64_t now = 1000000;
  std::vector<std::pair<std::string, SessionEnd>> ended;
  // The lambdas capture this, so a Fixture must stay where it was built. ended collects each
  // reported end in the order it happened.
  ConsoleSessions sessions{60, [this] { return now; },
                           [this](const ConsoleSession& s, SessionEnd why) { ended.emplace_back(s.id, why); }};
};

TEST(ConsoleSessions, EachSessionHasItsOwnRandomIdAndToken) {
  Fixture f;
  auto a = f.sessions.Create(SessionKind::kAnonymous, {}, {}, 0, "127.0.0.1");
  auto b = f.sessions.Create(SessionKind::kOperator, "Ann", "Bench", 3, "127.0.0.1");
  ASSERT_TRUE(a && b);
  // Ids and tokens are 32 characters each, and Find looks up by id only: a token or an empty
  // string finds nothing.
  EXPECT_EQ(a->id.size(), 32u);
  EXPECT_EQ(a->token.size(), 32u);
  EXPECT_NE(a->id, b->id);
  EXPECT_NE(a->token, b->token);
  EXPECT_NE(a->id, a->token);
  EXPECT_EQ(f.sessions.Find(b->id), b);
  EXPECT_EQ(f.sessions.Find(b->token), nullptr);
  EXPECT_EQ(f.sessions.Find(""), nullptr);
}

TEST(ConsoleSessions, RequestsKeepASessionStreamsDoNot) {
  Fixture f;
  auto kept = f.sessions.Create(SessionKind::kOperator, "Ann", "", 1, "10.0.0.2");
  auto idle = f.sessions.Create(SessionKind::kOperator, "Bob", "", 1, "10.0.0.3");
  // Trace: both sessions start at 1000000, and Touch moves kept's last use to 1059000 while idle
  // stays at 1000000. At 1060000 idle has been 60 s unused and ends on the Alive check, while
  // kept, 1 s unused, is still found. After another 60000 kept is 60 s unused too.
  f.now += 59000;
  f.sessions.Touch(*kept);
  EXPECT_TRUE(f.sessions.Alive(idle));  // a stream asking: 59 s is not yet idle
  f.now += 1000;
  EXPECT_FALSE(f.sessions.Alive(idle));
  EXPECT_TRUE(idle->ended);
  EXPECT_EQ(f.sessions.Find(kept->id), kept);
  ASSERT_EQ(f.ended.size(), 1u);
  EXPECT_EQ(f.ended[0], std::make_pair(idle->id, SessionEnd::kIdle));
  f.now += 60000;
  // The only call here is Find, yet kept ends up flagged ended, so a lookup both hides and ends an
  // expired session.
  EXPECT_EQ(f.sessions.Find(kept->id), nullptr);
  EXPECT_TRUE(kept->ended);
}

// This table idles only after an hour, so only the restriction can end either session: the last
// argument 2 limits Ann to 2 minutes and 0 sets no limit. Eleven touches 10 s apart reach 110 s
// with the session still found. At 120 s it is gone even though it was touched every 10 s.
TEST(ConsoleSessions, ATimeRestrictedLoginEndsAfterItsMinutesWhateverItsRequests) {
  Fixture f;
  ConsoleSessions sessions{3600, [&f] { return f.now; },
                           [&f](const ConsoleSession& s, SessionEnd why) { f.ended.emplace_back(s.id, why); }};
  auto limited = sessions.Create(SessionKind::kOperator, "Ann", "", 1, "10.0.0.2", 2);
  auto open = sessions.Create(SessionKind::kOperator, "Bob", "", 1, "10.0.0.3", 0);
  for (int i = 0; i < 11; ++i) {
    f.now += 10000;
    sessions.Touch(*limited);
    sessions.Touch(*open);
  }
  EXPECT_EQ(sessions.Find(limited->id), limited);
  f.now += 10000;
  EXPECT_EQ(sessions.Find(limited->id), nullptr);
  EXPECT_EQ(sessions.Find(open->id), open);
  ASSERT_EQ(f.ended.size(), 1u);
  EXPECT_EQ(f.ended[0].second, SessionEnd::kTimeRestriction);
}

TEST(ConsoleSessions, EndAnonymousLeavesLogins) {
  Fixture f;
  auto page = f.sessions.Create(SessionKind::kAnonymous, {}, {}, 0, "127.0.0.1");
  auto op = f.sessions.Create(SessionKind::kOperator, "Ann", "", 1, "127.0.0.1");
  auto admin = f.sessions.Create(SessionKind::kAdministrator, "Administrator", "", 0, "127.0.0.1");
  // Only the anonymous session ends, reported as kLoginRequired, and Live lists the two logins
  // that remain.
  f.sessions.EndAnonymous();
  EXPECT_TRUE(page->ended);
  EXPECT_FALSE(f.sessions.Alive(page));
  EXPECT_EQ(f.sessions.Find(page->id), nullptr);
  EXPECT_EQ(f.sessions.Live().size(), 2u);
  EXPECT_FALSE(op->ended);
  EXPECT_FALSE(admin->ended);
  ASSERT_EQ(f.ended.size(), 1u);
  EXPECT_EQ(f.ended[0].second, SessionEnd::kLoginRequired);
}

TEST(ConsoleSessions, EndIsToldOnceAndTheSessionStaysEnded) {
  Fixture f;
  auto s = f.sessions.Create(SessionKind::kOperator, "Ann", "", 1, "127.0.0.1");
  // The second End is a no-op, so the callback count stays at one.
  f.sessions.End(s, SessionEnd::kLogout);
  f.sessions.End(s, SessionEnd::kLogout);
  EXPECT_EQ(f.ended.size(), 1u);
  EXPECT_FALSE(f.sessions.Alive(s));
  EXPECT_EQ(f.sessions.Find(s->id), nullptr);
}

// Eviction goes by last use, not by creation. first was made earlier but touched at +2, while
// second was last used at +1, so second is the one ended when the full table takes one more.
TEST(ConsoleSessions, TheTableIsBoundedByEndingTheLeastUsed) {
  Fixture f;
  auto first = f.sessions.Create(SessionKind::kAnonymous, {}, {}, 0, "127.0.0.1");
  f.now += 1;
  auto second = f.sessions.Create(SessionKind::kAnonymous, {}, {}, 0, "127.0.0.1");
  f.now += 1;
  f.sessions.Touch(*first);
  for (size_t i = 2; i < ConsoleSessions::kLimit; ++i) f.sessions.Create(SessionKind::kAnonymous, {}, {}, 0, "x");
  EXPECT_EQ(f.sessions.Live().size(), ConsoleSessions::kLimit);
  f.sessions.Create(SessionKind::kAnonymous, {}, {}, 0, "x");
  EXPECT_EQ(f.sessions.Live().size(), ConsoleSessions::kLimit);
  EXPECT_TRUE(second->ended);
  EXPECT_FALSE(first->ended);
}

// The two logins are the least recently used, yet the ten extra pages evict the ten oldest pages,
// pages[0] to pages[9], while pages[10] survives. Anonymous sessions are therefore evicted ahead
// of older logins.
TEST(ConsoleSessions, AFullTableEndsAnonymousPagesBeforeAnyLogin) {
  Fixture f;
  auto op = f.sessions.Create(SessionKind::kOperator, "Ann", "", 1, "10.0.0.2");
  auto admin = f.sessions.Create(SessionKind::kAdministrator, "Administrator", "", 0, "10.0.0.3");
  f.now += 1;
  std::vector<std::shared_ptr<ConsoleSession>> pages;
  for (size_t i = 2; i < ConsoleSessions::kLimit; ++i) {
    pages.push_back(f.sessions.Create(SessionKind::kAnonymous, {}, {}, 0, "x"));
    f.now += 1;
  }
  // More pages than the table holds: the logins, unused longest, stay.
  for (size_t i = 0; i < 10; ++i) f.sessions.Create(SessionKind::kAnonymous, {}, {}, 0, "x");
  EXPECT_FALSE(op->ended);
  EXPECT_FALSE(admin->ended);
  for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(pages[i]->ended) << i;
  EXPECT_FALSE(pages[10]->ended);
  EXPECT_EQ(f.sessions.Live().size(), ConsoleSessions::kLimit);
}

// Only requests an operator makes themselves count as use. Polling, pictures, thumbnails and event
// streams do not, so a page left open still times out. Method matters on the same path: POST
// /api/panel and POST /api/operators touch the session, while their GETs do not.
TEST(ConsoleSessions, OnlyTheOperatorsOwnRequestsKeepASession) {
  const std::vector<std::tuple<const char*, const char*, bool>> cases = {
      {"POST", "/api/command", true},       {"POST", "/api/panel", true},
      {"POST", "/api/answer", true},        {"POST", "/api/operators", true},
      {"GET", "/api/session", true},        {"GET", "/api/open", true},
      {"GET", "/api/document", true},       {"GET", "/api/state", false},
      {"GET", "/api/panel", false},         {"GET", "/api/panel/picture", false},
      {"GET", "/api/monitor/thumbnail", false}, {"GET", "/api/events", false},
      {"GET", "/api/monitor/events", false},    {"GET", "/api/operators", false},
  };
  for (const auto& [method, path, touches] : cases) EXPECT_EQ(TouchesSession(method, path), touches) << method << path;
}

TEST(ConsoleSessions, APasswordChangeEndsThatOperatorsLoginsButTheOneThatMadeIt) {
  Fixture f;
  auto page = f.sessions.Create(SessionKind::kAnonymous, {}, {}, 0, "127.0.0.1");
  auto ann1 = f.sessions.Create(SessionKind::kOperator, "Ann", "", 1, "10.0.0.2", 0, "hash-a");
  auto ann2 = f.sessions.Create(SessionKind::kOperator, "Ann", "", 1, "10.0.0.3", 0, "hash-a");
  auto bob = f.sessions.Create(SessionKind::kOperator, "Bob", "", 1, "10.0.0.4", 0, "hash-b");
  auto gone = f.sessions.Create(SessionKind::kOperator, "Cy", "", 1, "10.0.0.5", 0, "hash-c");
  auto admin = f.sessions.Create(SessionKind::kAdministrator, "Administrator", "", 0, "10.0.0.6", 0, "hash-x");
  // Against these current hashes, Ann's differs, Bob's is unchanged, Cy has none and
  // Administrator's differs. Both Ann logins and Cy's end as kPasswordChanged, Bob's stays and the
  // anonymous page is left alone. admin, passed as the session that made the change, is kept.
  std::map<std::string, std::string> hashes = {{"Ann", "hash-a2"}, {"Bob", "hash-b"}, {"Administrator", "hash-x2"}};
  auto hash_of = [&](const std::string& name) -> std::optional<std::string> {
    auto it = hashes.find(name);
    if (it == hashes.end()) return std::nullopt;
    return it->second;
  };
  f.sessions.EndChangedPasswords(hash_of, admin.get());
  EXPECT_TRUE(ann1->ended);
  EXPECT_TRUE(ann2->ended);
  EXPECT_TRUE(gone->ended);
  EXPECT_FALSE(bob->ended);
  EXPECT_FALSE(page->ended);
  EXPECT_FALSE(admin->ended);  // its own change keeps it, with the new hash
  EXPECT_EQ(f.ended.size(), 3u);
  for (const auto& [id, why] : f.ended) EXPECT_EQ(why, SessionEnd::kPasswordChanged);
  // No session is exempt this time, yet admin survives, because its stored hash already equals
  // hash-x2.
  f.sessions.EndChangedPasswords(hash_of, nullptr);
  EXPECT_FALSE(admin->ended);
}

class OperatorSessionsTest : public TempFolderTest {};

// Each ended login logs its operator out once, also one that a later login in the same
// browser replaced: the operator current is one still logged in somewhere.
TEST_F(OperatorSessionsTest, EveryEndedLoginLogsItsOperatorOut) {
  LoadOperators();
  ASSERT_EQ(AddOperator("Ann", "ann-pw", "", 0x004).error, OperatorError::kOk);
  // No clock is given, and OperatorSessionEnded is the end callback, so ending a session acts on
  // the global logged-in operator set up by LogInOperator.
  ConsoleSessions sessions{60, {}, OperatorSessionEnded};
  ASSERT_TRUE(LogInOperator("Ann", "ann-pw"));
  auto ann = sessions.Create(SessionKind::kOperator, "Ann", "", 0x004, "127.0.0.1");
  ASSERT_TRUE(LogInOperator(kAdministrator, "tamvi"));
  sessions.End(ann, SessionEnd::kReplaced);
  auto admin = sessions.Create(SessionKind::kAdministrator, kAdministrator, "", 0, "127.0.0.1");
  EXPECT_EQ(CurrentOperator(), kAdministrator);
  // Ending the last open login leaves no current operator.
  sessions.End(admin, SessionEnd::kLogout);
  EXPECT_EQ(CurrentOperator(), "");
}

// An abandoned page sends no request: the login worker ends its session all the same.
TEST(ConsoleSessions, TheLoginWorkerEndsIdleSessionsWithoutARequest) {
  // Both are atomics because the login worker thread reads the clock and calls the end callback
  // while this thread advances the clock and reads the counter.
  std::atomic<int64_t> now{1000000};
  std::atomic<int> idle_ends{0};
  ConsoleSessions sessions{60, [&now] { return now.load(); }, [&idle_ends](const ConsoleSession&, SessionEnd why) {
                             if (why == SessionEnd::kIdle) ++idle_ends;
                           }};
  // The response hook passes each response through unchanged.
  LoginRoutes routes(sessions, [](HttpResponse r) { return r; });
  auto abandoned = sessions.Create(SessionKind::kOperator, "Ann", "", 1, "10.0.0.2");
  ASSERT_TRUE(routes.Start());
  // 61000 ms puts the session 61 s unused, past the 60 s limit. With no request made, the test
  // waits up to 30000 ms for the worker to end it.
  now += 61000;
  EXPECT_TRUE(WaitUntil([&] { return idle_ends.load() == 1; }, 30000));
  EXPECT_TRUE(abandoned->ended);
  // The worker is stopped and joined, within 5 seconds, before the sessions and counters it uses
  // leave scope.
  routes.RequestStop();
  routes.Join(std::chrono::seconds(5));
}

TEST(ConsoleSessions, CookieValuesAreFoundAmongOtherCookies) {
  const std::map<std::string, std::vector<std::string>> cases = {
      {"hbsession=abc", {"abc"}},
      {"a=1; hbsession=abc; b=2", {"abc"}},
      {"xhbsession=no; hbsession=yes", {"yes"}},
      {"hbsession=one;hbsession=two", {"one", "two"}},
      {"other=1", {}},
      {"", {}},
  };
  // Only a cookie named exactly hbsession counts, so xhbsession is skipped. The space after a
  // semicolon is optional, every matching value is returned in header order, and an empty header
  // or no match gives an empty list.
  for (const auto& [header, values] : cases) EXPECT_EQ(SessionCookies(header), values) << header;
}

}  // namespace
