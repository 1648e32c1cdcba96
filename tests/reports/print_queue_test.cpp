// The print queue's ring: its bound, its order across the wrap, the closed state, and
// adders and the taker running side by side.
#include "reports/print_queue.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "support/wait_until.h"

namespace {

// The folder "f<n>" identifies each request, so the tests can check the order of takes.
PrintRequest Request(int n) {
  PrintRequest r;
  r.folder = "f" + std::to_string(n);
  r.file = std::to_string(n) + ".log";
  return r;
}

TEST(PrintQueue, HoldsThreeHundredInOrderAcrossTheWrap) {
  PrintQueue queue;
  std::atomic<bool> stop{false};
  // 150 adds and 150 takes move the ring's start to the middle, so the 300 adds that follow wrap
  // past the end of the storage.
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(queue.Add(Request(-1)));
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(queue.Take(stop));  // the next adds wrap
  for (int i = 0; i < kPrintQueueSize; ++i) ASSERT_TRUE(queue.Add(Request(i))) << i;
  // A full ring makes Add return false instead of blocking.
  EXPECT_FALSE(queue.Add(Request(kPrintQueueSize))) << "the 301st waits for a free entry";
  EXPECT_EQ(queue.Count(), kPrintQueueSize);

  EXPECT_EQ(queue.Take(stop)->folder, "f0");
  // One Take frees one entry, so the refused request now fits and comes out last, keeping first-in
  // order across the wrap.
  EXPECT_TRUE(queue.Add(Request(kPrintQueueSize)));
  for (int i = 1; i <= kPrintQueueSize; ++i) EXPECT_EQ(queue.Take(stop)->folder, "f" + std::to_string(i));
  EXPECT_EQ(queue.Count(), 0);
}

TEST(PrintQueue, ClosedQueueRefusesAddersAndReleasesTheTaker) {
  PrintQueue queue;
  std::atomic<bool> stop{false};
  std::atomic<bool> returned{false};
  // The taker blocks in Take until a request arrives; after the first, only Close can release its
  // second Take, which returns no value.
  std::thread taker([&] {
    std::optional<PrintRequest> first = queue.Take(stop);
    EXPECT_TRUE(first && first->folder == "f1");
    EXPECT_FALSE(queue.Take(stop).has_value());
    returned = true;
  });
  ASSERT_TRUE(queue.Add(Request(1)));
  // Close is called only after the taker has emptied the queue, so the request is taken and not
  // dropped.
  ASSERT_TRUE(WaitUntil([&] { return queue.Count() == 0; })) << "the taker takes what comes";
  queue.Close();
  taker.join();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(queue.Closed());
  // A closed queue refuses adds until Open is called.
  EXPECT_FALSE(queue.Add(Request(2)));
  EXPECT_EQ(queue.Count(), 0);
  queue.Open();
  EXPECT_TRUE(queue.Add(Request(3)));
}

TEST(PrintQueue, ConcurrentAddersLoseNothing) {
  PrintQueue queue;
  std::atomic<bool> stop{false};
  // 8 adders of 200 each send 1600 requests, more than the ring holds. Adders that meet a full
  // ring yield and retry.
  constexpr int kAdders = 8, kEach = 200;  // more than the ring holds: adders meet a full ring
  std::set<std::string> taken;
  std::thread taker([&] {
    while (static_cast<int>(taken.size()) < kAdders * kEach) {
      std::optional<PrintRequest> r = queue.Take(stop);
      if (!r) return;
      // Every folder name is distinct, so a request taken twice fails the insert.
      EXPECT_TRUE(taken.insert(r->folder).second) << "taken twice: " << r->folder;
    }
  });
  std::vector<std::thread> adders;
  for (int a = 0; a < kAdders; ++a) {
    adders.emplace_back([&queue, a] {
      for (int i = 0; i < kEach; ++i) {
        while (!queue.Add(Request(a * kEach + i))) std::this_thread::yield();
      }
    });
  }
  for (std::thread& t : adders) t.join();
  // The queue must drain before Close, or the taker could stop with requests still queued.
  ASSERT_TRUE(WaitUntil([&] { return queue.Count() == 0; }, 30000));
  queue.Close();
  taker.join();
  EXPECT_EQ(taken.size(), static_cast<size_t>(kAdders * kEach));
}

}  // namespace
