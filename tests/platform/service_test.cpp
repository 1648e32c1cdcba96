#include "platform/service.h"

#include <gtest/gtest.h>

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
