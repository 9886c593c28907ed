// Holds emulated time to the browser's clock on the page. The machine runs a frame's
// events at once and, at the end of two frames, sleeps until that moment, handing the
// browser its turn: the page draws, plays and takes keys meanwhile. As in the window, the rate
// of emulated time is steered by how much sound the device holds, so that the sound is
// never stretched or cut, and a host that stalled goes on from where it stood.
#pragma once
#include <cstdint>

#include "host/window/clock_steer.h"
#include "pc/machine.h"

namespace host {

class PageClock {
 public:
  static constexpr pc::Time kMaxBehind = 50 * pc::kMillisecond;

  explicit PageClock(pc::Machine& m);

  // The machine's pace hook.
  pc::Paced pace(pc::Time goal);

  struct Figures {
    std::uint64_t sleeps;  // times the machine handed the browser its turn
    std::uint64_t stalls;  // times the browser fell behind and emulated time skipped
    std::uint64_t trims;   // times the device's sound was cut back to its target
    double rate;           // emulated seconds per host second, now
  };
  Figures figures() const { return {sleeps_, stalls_, trims_, rate_}; }

 private:
  pc::Time emulated_at(double ms) const { return e0_ + pc::Time((ms - w0_) * 1e9 * rate_); }
  double host_at(pc::Time e) const { return w0_ + double(e - e0_) / 1e9 / rate_; }
  void anchor(double ms, pc::Time e);
  void start();
  void steer(double ms);
  void sit_out_pause();

  pc::Machine& m_;
  ClockSteer steer_;
  bool started_ = false;
  double w0_ = 0, last_steer_ = 0;  // host milliseconds
  pc::Time e0_ = 0;
  double rate_ = 1;
  pc::Time horizon_ = 0;  // goals before it run without looking at the clock
  bool was_taking_ = false;
  bool ahead_ = false;  // the frame under way was begun ahead of the clock
  std::uint64_t gaps_seen_ = 0;
  std::uint64_t sleeps_ = 0, stalls_ = 0, trims_ = 0;
};

}  // namespace host
