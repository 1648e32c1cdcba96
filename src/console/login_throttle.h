// Failed console logins, counted per operator name and per client address: five failures
// in a row for either lock both for 30 s, each later lock of the same key twice as long up
// to 15 min; a good login clears both. The table is bounded: beyond its limit the oldest
// unlocked entries go first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class LoginThrottle {
 public:
  static constexpr int kFailuresToLock = 5;
  static constexpr int64_t kFirstLockMs = 30 * 1000;
  static constexpr int64_t kLongestLockMs = 15 * 60 * 1000;

  // `clock`: milliseconds of a steady clock. `limit`: entries kept at most.
  explicit LoginThrottle(std::function<int64_t()> clock, size_t limit = 4096);

  // Seconds (rounded up) until `name` and `address` may try again; 0 when neither is locked.
  int RetryAfterSeconds(const std::string& name, const std::string& address);
  // Counts a failure; true when it locked them (the lock's start).
  bool Failed(const std::string& name, const std::string& address);
  // A good login: both keys start afresh.
  void Succeeded(const std::string& name, const std::string& address);
  size_t Entries();

 private:
  struct Entry {
    int failures = 0;         // in a row since the last lock or good login
    int locks = 0;            // locks so far; the next lasts 30 s times 2^locks
    int64_t locked_until = 0;
    int64_t last_seen = 0;
  };
  Entry& Get(const std::string& key, int64_t now);
  void Lock(Entry& entry, int64_t now);
  void Trim();

  std::function<int64_t()> clock_;
  size_t limit_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};
