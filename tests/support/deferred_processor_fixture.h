// A deferred queue in a temporary server folder, worked by the real processor on a thread
// of its own with waits scaled down, each source answering a scripted list of results.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/deferred_processor.h"
#include "platform/clock.h"
#include "support/temp_folder.h"

class DeferredProcessorFixture : public TempFolderTest {
 protected:
  static constexpr double kScale = 0.01;

  struct Attempt {
    std::string source;
    int64_t at_ms;
  };

  void SetUp() override {
    TempFolderTest::SetUp();
    SetSleepScale(kScale);
    queue_ = std::make_unique<DeferredQueue>(folder_ + "/Database/DeferredQueue");
  }
  void TearDown() override {
    if (thread_) {
      thread_->RequestStop();
      EXPECT_TRUE(thread_->Join(std::chrono::seconds(10)));
    }
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }

  // Starts the processor with results given per source, in turn (the last one repeats; a
  // source without results succeeds).
  void Start(std::map<std::string, std::vector<int>> results) {
    results_ = std::move(results);
    thread_ = std::make_unique<WorkerThread>([this](const std::atomic<bool>& stop) {
      Deferred_Processor(*queue_, [this](const DeferredEntry& e) { return Work(e); }, 200, stop);
    });
    ASSERT_TRUE(thread_->Start());
  }

  int Work(const DeferredEntry& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int>& results = results_[entry.source];
    int count = 0;
    for (const Attempt& a : attempts_) count += a.source == entry.source;
    attempts_.push_back({entry.source, SteadyNowMs()});
    if (results.empty()) return kDeferredSuccess;
    return results[std::min<size_t>(count, results.size() - 1)];
  }

  void Add(int kind, const std::string& source, const std::string& data = "data") {
    ASSERT_EQ(AddDeferredEntryTo(*queue_, {kind, source, "second", data}), 1);
  }

  std::vector<Attempt> Attempts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return attempts_;
  }
  std::vector<Attempt> AttemptsOf(const std::string& source) {
    std::vector<Attempt> of;
    for (const Attempt& a : Attempts()) {
      if (a.source == source) of.push_back(a);
    }
    return of;
  }

  std::unique_ptr<DeferredQueue> queue_;
  std::unique_ptr<WorkerThread> thread_;
  std::mutex mutex_;
  std::map<std::string, std::vector<int>> results_;
  std::vector<Attempt> attempts_;
};
