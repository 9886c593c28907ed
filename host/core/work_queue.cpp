/*
 * Hands jobs from callers to one thread through a deque, with mutex_ guarding the deque and both
 * flags. One condition variable serves those waiting for room, for work and for idleness, so
 * changes notify all of them. thread_ is the last member, so the state work() reads exists before
 * it starts.
 */
#include "host/core/work_queue.h"

namespace host {

WorkQueue::WorkQueue(std::size_t limit) : limit_(limit), thread_([this] { work(); }) {}

WorkQueue::~WorkQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WorkQueue::give(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.size() < limit_; });
  jobs_.push_back(std::move(job));
  changed_.notify_all();
}

void WorkQueue::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void WorkQueue::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopped, and nothing is left
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    changed_.notify_all();
    // Unlocked, so that give() can queue more during the job; running_ keeps drain() waiting even
    // when the deque is empty.
    lock.unlock();
    job();
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace host
