/*
 * Keeps the timers and caches the earliest until one is set again.
 */
#include "pc/scheduler.h"

namespace pc {

Scheduler::Timer& Scheduler::add(std::function<void()> fire) {
  // A deque, because growing it at the end leaves references to earlier timers valid.
  timers_.emplace_back(*this, std::move(fire));
  return timers_.back();
}

Scheduler::Timer* Scheduler::find_earliest() {
  Timer* best = nullptr;
  for (Timer& t : timers_)
    if (t.when != kNever && (!best || t.when < best->when)) best = &t;
  earliest_ = best;
  known_next_ = best ? best->when : kNever;
  return best;
}

}  // namespace pc
