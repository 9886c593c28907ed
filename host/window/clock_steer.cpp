#include "host/window/clock_steer.h"

#include <algorithm>

namespace host {

namespace {
constexpr double kFilterSeconds = 0.15;  // smooths the device's buffer-sized steps
constexpr double kProportional = 2;      // rate change per second of error
constexpr double kIntegral = 1;          // drift learnt per second of error, per second
}  // namespace

double ClockSteer::update(double level, double dt) {
  if (dt <= 0) return rate_;
  filtered_ += (level - filtered_) * std::min(1.0, dt / kFilterSeconds);
  double error = filtered_ - target_;
  drift_ = std::clamp(drift_ - kIntegral * error * dt, -kMaxCorrection, kMaxCorrection);
  rate_ = 1 + std::clamp(drift_ - kProportional * error, -kMaxCorrection, kMaxCorrection);
  return rate_;
}

void ClockSteer::raise_target(double by, double at_most) { target_ = std::min(target_ + by, at_most); }

}  // namespace host
