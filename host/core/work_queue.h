// One worker thread that runs jobs in the order they were given. give() waits while
// `limit` jobs are pending, so that a producer faster than the worker is held back
// instead of piling up work.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

class WorkQueue {
 public:
  explicit WorkQueue(std::size_t limit);
  ~WorkQueue();  // runs what is pending, then stops the thread
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  void give(std::function<void()> job);
  // Waits until every job given so far has run.
  void drain();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  std::size_t limit_;
  bool running_ = false;  // the worker is in a job
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace host
