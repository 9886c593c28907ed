// The virtual clock's event list: a few timers owned by the devices.
#pragma once
#include <deque>
#include <functional>
#include <limits>

#include "pc/clock.h"
#include "pc/types.h"

namespace pc {

class Scheduler {
 public:
  explicit Scheduler(const Clock& clock) : clock_(clock) {}

  class Timer {
   public:
    Timer(Scheduler& owner, std::function<void()> action) : fire(std::move(action)), owner_(owner) {}
    void at(Time t) {
      when = t;
      owner_.earliest_ = nullptr;
      owner_.known_next_ = kUnknown;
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
  // next_time() while it is known, and before any time while next() has to look for
  // it: a caller that finds a time below it knows without asking that no timer is due.
  const Time& known_next_time() const { return known_next_; }

  // The machine's clock, which it alone moves.
  Time now() const { return clock_.now(); }

 private:
  const Clock& clock_;
  Timer* find_earliest();
  std::deque<Timer> timers_;
  static constexpr Time kUnknown = std::numeric_limits<Time>::min();
  Timer* earliest_ = nullptr;  // null: not known since a timer changed
  Time known_next_ = kUnknown;
};

}  // namespace pc
