/*
 * Drives LoginThrottle through a fake millisecond clock to pin down its locking rules. Failures
 * are counted per operator name and per client address, and the fifth failure on either locks both
 * the name and the address of that failure. Each further lock lasts twice as long as the last,
 * from 30 s up to 900 s. Succeeded clears both counts and the doubling. The table stays within its
 * size yet keeps running locks and their history, and FirstRefusal answers true once per lock.
 */
#include "console/login_throttle.h"

#include <gtest/gtest.h>

namespace {

// The throttle reads the clock through a lambda capturing this, so tests move time by changing
// now. A copied or moved Clocked would still read the original's now.
struct Clocked {
  int64_t now = 5000000;
  LoginThrottle throttle{[this] { return now; }};
  // Fails `count` logins of `name` from `address`; true when the last one locked.
  bool Fail(int count, const std::string& name, const std::string& address) {
    bool locked = false;
    for (int i = 0; i < count; ++i) locked = throttle.Failed(name, address);
    return locked;
  }
};

// The failure count starts over once a lock ends, so each round again needs four quiet failures
// and a fifth that locks.
TEST(LoginThrottle, FiveFailuresLockFor30sThenEachLockDoublesUpTo15Minutes) {
  Clocked c;
  const int expected[] = {30, 60, 120, 240, 480, 900, 900};
  for (int seconds : expected) {
    EXPECT_FALSE(c.Fail(4, "Ann", "10.0.0.9"));
    EXPECT_EQ(c.throttle.RetryAfterSeconds("Ann", "10.0.0.9"), 0);
    EXPECT_TRUE(c.Fail(1, "Ann", "10.0.0.9"));
    EXPECT_EQ(c.throttle.RetryAfterSeconds("Ann", "10.0.0.9"), seconds);
    // Worked example for the first round: 30 s is 30000 ms, so after 29999 ms 1 ms is left and
    // RetryAfterSeconds rounds it up to 1; one more ms reaches the end and gives 0. An ended lock
    // keeps the doubling: later rounds expect 60, 120, 240 and 480, then 960 capped at 900.
    c.now += seconds * 1000 - 1;
    EXPECT_EQ(c.throttle.RetryAfterSeconds("Ann", "10.0.0.9"), 1);
    c.now += 1;
    EXPECT_EQ(c.throttle.RetryAfterSeconds("Ann", "10.0.0.9"), 0);
  }
}

TEST(LoginThrottle, ANameOrAnAddressLocksBoth) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> failures;  // name, address
    std::string name, address;
    int retry;
  };
  const std::vector<Case> cases = {
      {"one name from five addresses locks the name", {{"Ann", "a1"}, {"Ann", "a2"}, {"Ann", "a3"}, {"Ann", "a4"}, {"Ann", "a5"}}, "Ann", "b", 30},
      {"... and the address of the fifth", {{"Ann", "a1"}, {"Ann", "a2"}, {"Ann", "a3"}, {"Ann", "a4"}, {"Ann", "a5"}}, "Bob", "a5", 30},
      {"... but not the earlier addresses", {{"Ann", "a1"}, {"Ann", "a2"}, {"Ann", "a3"}, {"Ann", "a4"}, {"Ann", "a5"}}, "Bob", "a1", 0},
      {"five names from one address lock the address", {{"n1", "a"}, {"n2", "a"}, {"n3", "a"}, {"n4", "a"}, {"n5", "a"}}, "Zed", "a", 30},
      {"... and the fifth name", {{"n1", "a"}, {"n2", "a"}, {"n3", "a"}, {"n4", "a"}, {"n5", "a"}}, "n5", "b", 30},
      {"four of each lock nothing", {{"n1", "a"}, {"n1", "a"}, {"n1", "a"}, {"n1", "a"}}, "n1", "a", 0},
  };
  // A fresh Clocked per case keeps counts from leaking between cases.
  for (const Case& k : cases) {
    Clocked c;
    for (const auto& [name, address] : k.failures) c.throttle.Failed(name, address);
    EXPECT_EQ(c.throttle.RetryAfterSeconds(k.name, k.address), k.retry) << k.what;
  }
}

TEST(LoginThrottle, AGoodLoginClearsTheNameAndTheAddress) {
  Clocked c;
  c.Fail(4, "Ann", "a");
  c.throttle.Succeeded("Ann", "a");
  EXPECT_FALSE(c.Fail(4, "Ann", "a"));  // a fresh row of failures
  EXPECT_TRUE(c.Fail(1, "Ann", "a"));
  // 30000 ms is exactly the first lock's length, so the lock has run out when Ann succeeds.
  c.now += 30000;
  c.throttle.Succeeded("Ann", "a");
  EXPECT_TRUE(c.Fail(5, "Ann", "a"));
  EXPECT_EQ(c.throttle.RetryAfterSeconds("Ann", "a"), 30);  // the doubling starts over too
  EXPECT_EQ(c.throttle.Entries(), 2u);
}

// A capacity of 10 against 100 one-failure pairs forces entries out. Time moves only 100 ms, so
// the 30 s locks on the name victim and on the address it failed from are still running and must
// survive while unlocked entries go.
TEST(LoginThrottle, TheTableKeepsLockedEntriesAndDropsTheOldestUnlocked) {
  int64_t now = 0;
  LoginThrottle throttle([&now] { return now; }, 10);
  for (int i = 0; i < 5; ++i) throttle.Failed("victim", "attacker");
  for (int i = 0; i < 100; ++i) {
    ++now;
    throttle.Failed("n" + std::to_string(i), "a" + std::to_string(i));
  }
  EXPECT_LE(throttle.Entries(), 10u);
  EXPECT_GT(throttle.RetryAfterSeconds("victim", "x"), 0);
  EXPECT_GT(throttle.RetryAfterSeconds("y", "attacker"), 0);
}

TEST(LoginThrottle, FailuresFromManyAddressesDoNotResetANamesDoubling) {
  int64_t now = 0;
  LoginThrottle throttle([&now] { return now; }, 4);
  for (int i = 0; i < 5; ++i) throttle.Failed("victim", "a0");
  now += 30000;
  for (int i = 1; i < 200; ++i) {
    ++now;
    throttle.Failed("n" + std::to_string(i), "a" + std::to_string(i));
  }
  EXPECT_LE(throttle.Entries(), 4u);
  // The name's second lock lasts twice as long as its first.
  for (int i = 0; i < 5; ++i) throttle.Failed("victim", "b" + std::to_string(i / 4));
  EXPECT_EQ(throttle.RetryAfterSeconds("victim", "z"), 60);
  // Idle 15 min, the history may go: then a new lock starts at 30 s again.
  now += LoginThrottle::kHistoryKeptMs + 60000;
  // Eight fresh pairs exceed the capacity of 4, giving the table cause to drop the victim's idle
  // entry.
  for (int i = 0; i < 8; ++i) throttle.Failed("n" + std::to_string(i), "c" + std::to_string(i));
  for (int i = 0; i < 5; ++i) throttle.Failed("victim", "d");
  EXPECT_EQ(throttle.RetryAfterSeconds("victim", "z"), 30);
}

TEST(LoginThrottle, ARefusalIsToldOncePerLock) {
  int64_t now = 0;
  LoginThrottle throttle([&now] { return now; });
  EXPECT_FALSE(throttle.FirstRefusal("Ann", "a"));
  for (int i = 0; i < 5; ++i) throttle.Failed("Ann", "a");
  EXPECT_TRUE(throttle.FirstRefusal("Ann", "a"));
  EXPECT_FALSE(throttle.FirstRefusal("Ann", "a"));
  // Ann is still locked, but this lock was already reported, so a request from another address is
  // not told again.
  EXPECT_FALSE(throttle.FirstRefusal("Ann", "b"));
  now += 30000;
  // The first lock has ended, and five more failures make a new lock, which is reported once more.
  for (int i = 0; i < 5; ++i) throttle.Failed("Ann", "a");
  EXPECT_TRUE(throttle.FirstRefusal("Ann", "a"));
}

}  // namespace
