// Steers how fast emulated time runs against the host clock so that the sound queue
// keeps its target level: a sound device whose clock runs fast or slow is fed at its
// own pace, sample for sample, and the picture follows it by the same fraction.
// A proportional part brings a disturbance back within about half a second; an
// integral part learns the device's drift.
#pragma once

namespace host {

class ClockSteer {
 public:
  // Emulated seconds per host second never leave 1 +- kMaxCorrection.
  static constexpr double kMaxCorrection = 0.1;

  explicit ClockSteer(double target_seconds) : target_(target_seconds), filtered_(target_seconds) {}

  // The queue held `level` seconds, `dt` host seconds after the last update; returns
  // the rate to run at from now on.
  double update(double level, double dt);
  // The device takes no sound (a stall, a sink not yet started): the rate stays, and
  // the drift learnt so far is kept.
  double rate() const { return rate_; }
  double target() const { return target_; }
  // The queue ran dry: aim a little higher from now on.
  void raise_target(double by, double at_most);
  // The level is known again (after a trim or a restart): no error to work off.
  void reset_level(double level) { filtered_ = level; }

 private:
  double target_;
  double filtered_;
  double drift_ = 0;
  double rate_ = 1;
};

}  // namespace host
