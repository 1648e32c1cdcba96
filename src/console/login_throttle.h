// Failed console logins, counted per operator name and per client address: five failures
// in a row for either lock both for 30 s, each later lock of the same key twice as long up
// to 15 min; a good login clears both. The table is bounded: beyond its limit an entry of
// failures only goes first (the oldest), a key's lock history last, and not before it has
// been idle 15 min, so that failures from many addresses cannot reset a name's doubling.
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
  static constexpr int64_t kHistoryKeptMs = 15 * 60 * 1000;  // idle time before a lock history may go

  // `clock`: milliseconds of a steady clock. `limit`: entries kept at most.
  explicit LoginThrottle(std::function<int64_t()> clock, size_t limit = 4096);

  // Seconds (rounded up) until `name` and `address` may try again; 0 when neither is locked.
  int RetryAfterSeconds(const std::string& name, const std::string& address);
  // True once per lock of `name` or `address`: the first refusal while it lasts.
  bool FirstRefusal(const std::string& name, const std::string& address);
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
    int64_t refusal_told = 0;  // the locked_until of the lock whose refusal was told
    int64_t last_seen = 0;
  };
  Entry& Get(const std::string& key, int64_t now);
  void Lock(Entry& entry, int64_t now);
  // Which entries go first when the table is full: 0 (first) to 2 (last).
  int EvictionRank(const Entry& entry, int64_t now) const;
  void Trim();

  std::function<int64_t()> clock_;
  size_t limit_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};
