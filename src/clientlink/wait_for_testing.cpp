/*
 * Holds the list of systems waiting for web-based test results, guarded by a timed mutex, and the
 * Poller service that works through it. Each poll round copies the list under the lock, then
 * handles each entry outside it. Handling means downloading the entry's test document, reading its
 * MIC, SPK and WEBCAM results, having a report generated and removing the entry by serial. The
 * Poller runs a round every 10 seconds, scaled by SleepScale. Its RequestStop and Join share one
 * mutex and condition variable with the loop, so a stop wakes it at once.
 */
#include "clientlink/wait_for_testing.h"

#include <chrono>
#include <condition_variable>
#include <thread>
#include <mutex>

#include "clientlink/intake_parse.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "foundation/timed_lock.h"
#include "platform/clock.h"
#include "platform/state.h"

namespace {

constexpr auto kListWait = std::chrono::seconds(20);
// Results are cut to 47 characters.
constexpr size_t kResultSize = 48;
// A document of 4096 bytes or more is refused.
constexpr size_t kLargestDocument = 4095;

std::timed_mutex list_mutex;
std::vector<WaitForTestingEntry> waiting;

ClientLinkServices& Services() { return GetClientLinkServices(); }

// For example, a 60-character value keeps its first 47 characters.
std::string Result(const std::string& body, const char* name) {
  std::string value = Services().json_value(body, name);
  if (value.size() > kResultSize - 1) value.resize(kResultSize - 1);
  return value;
}

// Removes the first entry of `serial`: entries are told apart by their system's serial,
// since the list may have changed while the lock was not held.
void RemoveEntry(const std::string& serial) {
  for (;;) {
    TimedLock lock(list_mutex, kListWait, "wait-for-testing list");
    // After a failed 20-second wait the lock is tried again, with no limit on retries.
    if (!lock) continue;
    // Only the first matching entry goes. Further entries with the same serial stay for later
    // rounds.
    for (auto i = waiting.begin(); i != waiting.end(); ++i) {
      if (i->serial == serial) {
        waiting.erase(i);
        break;
      }
    }
    return;
  }
}

}  // namespace

void AddWaitForTesting(const WaitForTestingEntry& entry) {
  // Appending without the lock could corrupt the list; the entry must not be lost either.
  for (;;) {
    TimedLock lock(list_mutex, kListWait, "wait-for-testing list");
    if (!lock) continue;
    waiting.push_back(entry);
    return;
  }
}

std::vector<WaitForTestingEntry> WaitForTestingList() {
  // Unlike the other users of the list, this waits without a time limit.
  std::lock_guard<std::timed_mutex> lock(list_mutex);
  return waiting;
}

int HTTP_ParseWebBasedTestData(const std::string& path, WaitForTestingEntry& entry, int index) {
  // The cleaned serial is used only in the log lines.
  std::string serial = CopyCleanText(entry.serial, 128, 3072);
  std::string body;
  // A failed download returns 0 and leaves the entry unchanged.
  if (!Services().download_test_document(path, body)) return 0;
  WriteLogF(0, "IDX %d, SN %s - Downloaded JSON Data\n", index, serial.c_str());
  if (body.size() > kLargestDocument) {
    WriteLogF(0, "%s refused (%zu bytes: larger than %zu)\n", path.c_str(), body.size(), kLargestDocument);
    return 0;
  }
  WriteLogF(0, "%s downloaded\n%llu bytes written\n", path.c_str(), static_cast<unsigned long long>(body.size()));
  WriteLog("\n", 0);
  entry.mic = Result(body, "MIC");
  entry.spk = Result(body, "SPK");
  entry.webcam = Result(body, "WEBCAM");
  WriteLogF(0, "IDX %d, SN %s - Parsed JSON Data\n", index, serial.c_str());
  // All three results must be non-empty to mark the entry complete. Otherwise 1 is still returned
  // below, so the caller reports and removes the entry either way.
  if (!entry.mic.empty() && !entry.spk.empty() && !entry.webcam.empty()) {
    entry.results_complete = 1;
    Sleep(500);
    // The deletion request is sent only for paths containing a slash.
    if (path.find('/') != std::string::npos) {
      Services().delete_test_document(
          TestDeletePath(Services().test_web_account(), path, Services().test_web_access_word()));
    }
  }
  WriteLogF(0, "%s HTTP_ParseWebBasedTestData() completed\n", serial.c_str());
  return 1;
}

void PollWaitForTesting(const std::atomic<bool>& stop) {
  std::vector<WaitForTestingEntry> round;
  {
    TimedLock lock(list_mutex, kListWait, "wait-for-testing list");
    if (!lock) return;
    // Works on a copy, so the results written into entries reach the report but not the stored
    // list.
    round = waiting;
  }
  const std::string account = Services().test_web_account();
  for (size_t i = 0; i < round.size(); ++i) {
    if (stop.load() || State().stop.load()) return;
    WaitForTestingEntry& entry = round[i];
    if (HTTP_ParseWebBasedTestData(TestDocumentPath(account, entry.serial), entry, static_cast<int>(i)) == 1) {
      Services().generate_system_report(entry);
      // Removal is by serial because the stored list may have changed while the lock was released.
      RemoveEntry(entry.serial);
    }
    SleepUnlessStopped(500, stop);
  }
}

namespace {

// The poller wakes at once when asked to stop: shutdown joins it on its short way out.
class Poller : public Service {
 public:
  // Returns false while a thread exists, even a finished one not yet joined.
  bool Start() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  void RequestStop() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the mutex so the waiting loop cannot miss the notify between its check and its
      // wait.
      stop_.store(true);
    }
    wake_.notify_all();
  }
  bool Join(std::chrono::milliseconds timeout) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return true;
    // If the timeout passes first, the thread stays joinable and false is returned.
    if (!wake_.wait_for(lock, timeout, [this] { return done_; })) return false;
    thread_.join();
    return true;
  }

 private:
  void Run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // 10,000,000 microseconds is 10 seconds at a scale of 1.
        auto period = std::chrono::microseconds(static_cast<int64_t>(10000000 * SleepScale()));
        // True only when stop_ was set. A timeout runs a round.
        if (wake_.wait_for(lock, period, [this] { return stop_.load(); })) break;
      }
      if (State().stop.load()) break;
      PollWaitForTesting(stop_);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // done_ is set under the mutex before notifying, so Join's predicate sees it.
    done_ = true;
    wake_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> stop_{false};
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

Service& WaitForTestingPoller() {
  static Poller* poller = new Poller;  // never destroyed: its thread may outlive exit's clean-up
  return *poller;
}

// A second call finds the thread and changes nothing.
void StartWaitForTesting() { WaitForTestingPoller().Start(); }
