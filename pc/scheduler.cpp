#include "pc/scheduler.h"

namespace pc {

Scheduler::Timer& Scheduler::add(std::function<void()> fire) {
  timers_.push_back(Timer{kNever, std::move(fire)});
  return timers_.back();
}

Scheduler::Timer* Scheduler::next() {
  Timer* best = nullptr;
  for (Timer& t : timers_)
    if (t.when != kNever && (!best || t.when < best->when)) best = &t;
  return best;
}

}  // namespace pc
