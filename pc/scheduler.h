// The virtual clock's event list: a few timers owned by the devices.
#pragma once
#include <deque>
#include <functional>

#include "pc/types.h"

namespace pc {

class Scheduler {
 public:
  struct Timer {
    Time when = kNever;
    std::function<void()> fire;
    void at(Time t) { when = t; }
    void cancel() { when = kNever; }
  };

  // Timers live as long as the scheduler; ties fire in the order the timers were added.
  Timer& add(std::function<void()> fire);

  // The earliest timer, or nullptr when none is set.
  Timer* next();
  Time next_time() { Timer* t = next(); return t ? t->when : kNever; }

  Time now = 0;

 private:
  std::deque<Timer> timers_;
};

}  // namespace pc
