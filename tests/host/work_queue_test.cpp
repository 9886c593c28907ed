#include "host/core/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(WorkQueue, RunsJobsInOrderAndHoldsBackAProducerThatIsAhead) {
  std::vector<int> done;
  std::atomic<int> pending{0}, most{0};
  {
    host::WorkQueue q(3);
    for (int i = 0; i < 200; ++i) {
      int now = ++pending;
      most = std::max(most.load(), now);
      q.give([&, i] {
        done.push_back(i);
        --pending;
      });
    }
    q.drain();
    EXPECT_EQ(done.size(), 200u) << "drain() waits for every job";
    q.give([&] { done.push_back(200); });
  }  // the queue runs what is left before it stops
  ASSERT_EQ(done.size(), 201u);
  for (int i = 0; i <= 200; ++i) EXPECT_EQ(done[std::size_t(i)], i);
  // counted before give(): the queued ones, the one running and the one being given
  EXPECT_LE(most.load(), 3 + 2);
}

}  // namespace
