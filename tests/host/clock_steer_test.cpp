// The clock steering: a device that runs fast or slow is matched, and the queue comes
// back to its target, without the rate leaving its bounds.
#include "host/window/clock_steer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A simulated queue: the machine adds `rate` seconds of sound per host second, the
// device takes `device` seconds. Returns the level after `seconds`, and the worst
// level after `settle`.
struct Outcome {
  double level, worst_after_settle, rate;
};

Outcome Simulate(double device, double start_level, double seconds, double settle) {
  host::ClockSteer steer(0.012);
  const double dt = 1 / 70.086;
  double level = start_level, rate = 1, worst = 0;
  for (double t = 0; t < seconds; t += dt) {
    level += (rate - device) * dt;
    rate = steer.update(level, dt);
    EXPECT_LE(std::fabs(rate - 1), host::ClockSteer::kMaxCorrection + 1e-12);
    if (t > settle) worst = std::max(worst, std::fabs(level - 0.012));
  }
  return {level, worst, rate};
}

TEST(ClockSteer, MatchesADeviceClockAndHoldsTheTarget) {
  struct Case {
    const char* what;
    double device, start_level;
  } cases[] = {
      {"a true clock", 1.0, 0.012},
      {"6.7 % fast (SDL's disk driver)", 1.067, 0.012},
      {"3 % slow", 0.97, 0.012},
      {"0.1 % fast", 1.001, 0.012},
      {"50 ms too much queued", 1.0, 0.062},
  };
  for (const Case& c : cases) {
    Outcome o = Simulate(c.device, c.start_level, 30, 10);
    EXPECT_LT(o.worst_after_settle, 0.001) << c.what;
    EXPECT_NEAR(o.rate, c.device, 0.0005) << c.what;
  }
}

TEST(ClockSteer, ALatencyDisturbanceIsMostlyGoneWithinASecond) {
  Outcome o = Simulate(1.0, 0.062, 1.0, 2);
  EXPECT_LT(o.level - 0.012, 0.010) << "of 50 ms too much, less than 10 ms is left after 1 s";
}

TEST(ClockSteer, RaisedTargetsStopAtTheLimit) {
  host::ClockSteer s(0.012);
  for (int i = 0; i < 30; ++i) s.raise_target(0.004, 0.060);
  EXPECT_DOUBLE_EQ(s.target(), 0.060);
}

}  // namespace
