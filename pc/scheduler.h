// The virtual clock's event list: a few timers owned by the devices.
#pragma once
#include <deque>
#include <functional>

#include "pc/types.h"

namespace pc {

class Scheduler {
 public:
  class Timer {
   public:
    Timer(Scheduler& owner, std::function<void()> action) : fire(std::move(action)), owner_(owner) {}
    void at(Time t) {
      when = t;
      owner_.earliest_ = nullptr;
    }
    void cancel() { at(kNever); }
    Time when = kNever;  // read it; set it with at() and cancel()
    std::function<void()> fire;

   private:
    Scheduler& owner_;
  };

  // Timers live as long as the scheduler; ties fire in the order the timers were added.
  Timer& add(std::function<void()> fire);

  // The earliest timer, or nullptr when none is set.
  Timer* next() { return earliest_ ? earliest_ : find_earliest(); }
  Time next_time() { Timer* t = next(); return t ? t->when : kNever; }

  Time now = 0;

 private:
  Timer* find_earliest();
  std::deque<Timer> timers_;
  Timer* earliest_ = nullptr;  // null: not known since a timer changed
};

}  // namespace pc
