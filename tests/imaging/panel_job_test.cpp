// The jobs of a console panel: one job per slot at a time, the slots side by side, a job
// started again once the last one ended, and the stop at shutdown.
#include "imaging/panel_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/gate.h"
#include "support/wait_until.h"

namespace {

constexpr const char* kBusy = "busy";

TEST(PanelJobsTest, OneJobPerSlotAndAnEndedOneIsReplaced) {
  PanelJobs jobs(2);
  auto gate = std::make_shared<Gate>();
  std::atomic<int> runs{0};
  std::vector<std::string> said;
  ASSERT_EQ(jobs.StartJob(0, [gate, &runs](const std::atomic<bool>&) { gate->Arrive(); ++runs; }, kBusy,
                          [&said] { said.push_back("starting"); }),
            "");
  ASSERT_TRUE(gate->WaitArrived());
  EXPECT_TRUE(jobs.Running(0));
  // The same slot is busy, and what the refused job would have said is not said.
  EXPECT_EQ(jobs.StartJob(0, [&runs](const std::atomic<bool>&) { ++runs; }, kBusy, [&said] { said.push_back("x"); }),
            kBusy);
  EXPECT_EQ(said, std::vector<std::string>{"starting"});
  // Another slot runs beside it.
  EXPECT_EQ(jobs.StartJob(1, [&runs](const std::atomic<bool>&) { ++runs; }, kBusy), "");
  gate->Open();
  ASSERT_TRUE(WaitUntil([&] { return !jobs.Running(0) && !jobs.Running(1); }));
  EXPECT_EQ(runs.load(), 2);
  // The ended job makes room for the next.
  EXPECT_EQ(jobs.StartJob(0, [&runs](const std::atomic<bool>&) { ++runs; }, kBusy), "");
  EXPECT_TRUE(jobs.Join(std::chrono::seconds(10)));
  EXPECT_EQ(runs.load(), 3);
}

TEST(PanelJobsTest, AStopRefusesNewJobsEndsTheRunningOnesAndIsLiftedByStart) {
  std::atomic<int> woken{0};
  PanelJobs jobs(1, [&woken] { ++woken; });
  auto gate = std::make_shared<Gate>();
  std::atomic<bool> saw_stop{false};
  ASSERT_EQ(jobs.StartJob(0,
                          [gate, &saw_stop](const std::atomic<bool>& stop) {
                            gate->Arrive();
                            while (!stop.load()) std::this_thread::yield();
                            saw_stop = true;
                          },
                          kBusy),
            "");
  ASSERT_TRUE(gate->WaitArrived());
  gate->Open();
  jobs.RequestStop();
  EXPECT_EQ(woken.load(), 1);
  EXPECT_TRUE(jobs.Join(std::chrono::seconds(10)));
  EXPECT_TRUE(saw_stop.load());
  bool failed = false;
  EXPECT_EQ(jobs.StartJob(0, [](const std::atomic<bool>&) {}, kBusy, {}, [&failed] { failed = true; }),
            kPanelStopping);
  EXPECT_FALSE(failed);
  jobs.KeepRunning(0, [](const std::atomic<bool>&) {});
  EXPECT_FALSE(jobs.Running(0));

  ASSERT_TRUE(jobs.Start());
  std::atomic<bool> ran{false};
  EXPECT_EQ(jobs.StartJob(0, [&ran](const std::atomic<bool>&) { ran = true; }, kBusy), "");
  EXPECT_TRUE(jobs.Join(std::chrono::seconds(10)));
  EXPECT_TRUE(ran.load());
}

}  // namespace
