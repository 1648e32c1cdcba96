#include "platform/service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "platform/clock.h"

TEST(WorkerThread, StopsWhenAskedAndJoins) {
  std::atomic<int> rounds{0};
  WorkerThread worker([&rounds](const std::atomic<bool>& stop) {
    while (!stop.load()) {
      ++rounds;
      SleepUnlessStopped(10, stop);
    }
  });
  ASSERT_TRUE(worker.Start());
  EXPECT_FALSE(worker.Start());
  while (rounds.load() < 2) Sleep(1);
  worker.RequestStop();
  EXPECT_TRUE(worker.Join(std::chrono::seconds(5)));
  EXPECT_FALSE(worker.Running());
}

TEST(WorkerThread, JoinTimesOutOnWorkThatDoesNotEnd) {
  std::atomic<bool> release{false};
  WorkerThread worker([&release](const std::atomic<bool>&) {
    while (!release.load()) Sleep(5);
  });
  ASSERT_TRUE(worker.Start());
  worker.RequestStop();
  EXPECT_FALSE(worker.Join(std::chrono::milliseconds(50)));
  release.store(true);
  EXPECT_TRUE(worker.Join(std::chrono::seconds(5)));
}

TEST(Sleep, ScaleShortensWaits) {
  SetSleepScale(0.001);
  int64_t start = SteadyNowMs();
  Sleep(10000);
  EXPECT_LT(SteadyNowMs() - start, 1000);
  SetSleepScale(1);
}

// A thread that did not end within Join outlives its WorkerThread; what it reads (its stop
// flag) must outlive the worker too. The worker lives in storage the test wipes after the
// destructor, as a later allocation would reuse it.
std::atomic<bool> outliving_started{false};
std::atomic<bool> outliving_release{false};
std::atomic<int> outliving_saw_stop{-1};

TEST(WorkerThread, ThreadThatOutlivesItsWorkerStillSeesItsStopFlag) {
  alignas(WorkerThread) unsigned char storage[sizeof(WorkerThread)];
  auto* worker = new (storage) WorkerThread([](const std::atomic<bool>& stop) {
    outliving_started.store(true);
    while (!outliving_release.load()) Sleep(1);
    outliving_saw_stop.store(stop.load() ? 1 : 0);
  });
  ASSERT_TRUE(worker->Start());
  while (!outliving_started.load()) Sleep(1);
  EXPECT_FALSE(worker->Join(std::chrono::milliseconds(0)));
  worker->~WorkerThread();
  std::memset(storage, 0, sizeof storage);
  outliving_release.store(true);
  while (outliving_saw_stop.load() < 0) Sleep(1);
  EXPECT_EQ(outliving_saw_stop.load(), 1);
}

// The stop of the network-boot threads and the shutdown may wait for the same worker at
// the same time.
TEST(WorkerThread, SeveralThreadsJoinAtOnce) {
  std::atomic<bool> release{false};
  WorkerThread worker([&release](const std::atomic<bool>&) {
    while (!release.load()) Sleep(1);
  });
  ASSERT_TRUE(worker.Start());
  std::atomic<int> joined{0};
  std::vector<std::thread> joiners;
  for (int i = 0; i < 4; ++i) {
    joiners.emplace_back([&] {
      if (worker.Join(std::chrono::seconds(10))) ++joined;
    });
  }
  release.store(true);
  for (std::thread& t : joiners) t.join();
  EXPECT_EQ(joined.load(), 4);
  EXPECT_FALSE(worker.Running());
}
