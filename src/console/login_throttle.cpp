/*
 * Keeps one Entry per key in a map; a name key and an address key are told apart by their "n:" and
 * "a:" prefixes, even when their text is the same. Failed counts against both keys, and when
 * either reaches five in a row it locks both. Each lock of a key lasts twice as long as that key's
 * last one. Trim, run after each failure, evicts entries by rank and then by oldest last_seen.
 * Every public method holds mutex_.
 */
#include "console/login_throttle.h"

#include <algorithm>

namespace {

std::string NameKey(const std::string& name) { return "n:" + name; }
std::string AddressKey(const std::string& address) { return "a:" + address; }

}  // namespace

// The limit is at least 2, so the two entries that one failure touches always fit.
LoginThrottle::LoginThrottle(std::function<int64_t()> clock, size_t limit)
    : clock_(std::move(clock)), limit_(std::max<size_t>(limit, 2)) {}

int LoginThrottle::RetryAfterSeconds(const std::string& name, const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t now = clock_();
  int64_t until = 0;
  for (const std::string& key : {NameKey(name), AddressKey(address)}) {
    auto it = entries_.find(key);
    if (it != entries_.end()) until = std::max(until, it->second.locked_until);
  }
  if (until <= now) return 0;
  // Rounded up: 1001 ms left gives 2 s, and 30000 ms gives 30 s.
  return static_cast<int>((until - now + 999) / 1000);
}

bool LoginThrottle::FirstRefusal(const std::string& name, const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t now = clock_();
  bool first = false;
  for (const std::string& key : {NameKey(name), AddressKey(address)}) {
    auto it = entries_.find(key);
    if (it == entries_.end() || it->second.locked_until <= now) continue;
    // refusal_told remembers which lock (by its locked_until) was already reported, so first is
    // true once per distinct lock.
    if (it->second.refusal_told != it->second.locked_until) first = true;
    it->second.refusal_told = it->second.locked_until;
  }
  return first;
}

bool LoginThrottle::Failed(const std::string& name, const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t now = clock_();
  Entry& by_name = Get(NameKey(name), now);
  Entry& by_address = Get(AddressKey(address), now);
  ++by_name.failures;
  ++by_address.failures;
  bool locked = false;
  // Lock sets failures back to 0, so the next lock needs five fresh failures.
  if (by_name.failures >= kFailuresToLock || by_address.failures >= kFailuresToLock) {
    Lock(by_name, now);
    Lock(by_address, now);
    locked = true;
  }
  Trim();
  return locked;
}

void LoginThrottle::Succeeded(const std::string& name, const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(NameKey(name));
  entries_.erase(AddressKey(address));
}

size_t LoginThrottle::Entries() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

LoginThrottle::Entry& LoginThrottle::Get(const std::string& key, int64_t now) {
  Entry& entry = entries_[key];
  entry.last_seen = now;
  return entry;
}

void LoginThrottle::Lock(Entry& entry, int64_t now) {
  int64_t ms = kFirstLockMs;
  // locks 0 gives 30 s and locks 1 gives 60 s. locks 5 would give 960 s and is capped at 900 s.
  // Doubling stops once the cap is reached, and locks stops counting at 30.
  for (int i = 0; i < entry.locks && ms < kLongestLockMs; ++i) ms *= 2;
  entry.locked_until = now + std::min(ms, kLongestLockMs);
  entry.locks = std::min(entry.locks + 1, 30);
  entry.failures = 0;
}

int LoginThrottle::EvictionRank(const Entry& entry, int64_t now) const {
  if (entry.locked_until > now) return 2;
  // A key with locks keeps rank 2 only while it was seen within the last 15 min.
  const bool history = entry.locks > 0 && now - entry.last_seen < kHistoryKeptMs;
  if (history) return 2;
  return entry.failures > 0 ? 1 : 0;
}

// Each eviction scans the whole map for the lowest rank, and among equal ranks the oldest
// last_seen goes.
void LoginThrottle::Trim() {
  const int64_t now = clock_();
  while (entries_.size() > limit_) {
    auto first = std::min_element(entries_.begin(), entries_.end(), [&](const auto& a, const auto& b) {
      const int rank_a = EvictionRank(a.second, now);
      const int rank_b = EvictionRank(b.second, now);
      if (rank_a != rank_b) return rank_a < rank_b;
      return a.second.last_seen < b.second.last_seen;
    });
    entries_.erase(first);
  }
}
