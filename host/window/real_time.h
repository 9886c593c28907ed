// Holds emulated time to the host clock in the window. The machine runs a frame's
// events as soon as the frame before is shown, and waits at each frame's end until its
// moment, so the picture comes at the VGA's even 70.086 Hz. The rate of emulated time
// is steered by the sound queue's level (ClockSteer): the sound is never resampled,
// dropped or stretched in steady state, whatever the device's clock. A host that was
// stopped or busy for longer than kMaxBehind does not catch up: emulated time goes on
// from where it stood.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/window/clock_steer.h"
#include "host/window/host_link.h"
#include "host/window/sound_queue.h"
#include "pc/machine.h"

namespace host {

// The status a run has when the window was closed before the program ended.
constexpr int kStatusClosed = 0;

class RealTime {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr pc::Time kMaxBehind = 50 * pc::kMillisecond;

  // `sound` may be null (no device); `device_taking` tells whether the device is
  // taking sound at all.
  RealTime(pc::Machine& m, HostLink& link, SoundQueue* sound, unsigned rate, std::function<bool()> device_taking);

  // The machine's pace hook.
  pc::Paced pace(pc::Time goal);
  // Called on the machine's thread when the window asked for a recording.
  std::function<void()> on_record;

  struct Figures {
    double rate;            // emulated seconds per host second, now
    double target;          // the sound queue's target, seconds
    double level_mean;      // the queue's level at frame ends, seconds
    double level_max;
    std::uint64_t stalls;   // times the host fell behind and emulated time skipped
    std::uint64_t trims;    // times the queue was cut back to its target
    std::vector<double> level_by_second;  // the queue's highest level in each second
  };
  Figures figures() const;

 private:
  pc::Time emulated_at(Clock::time_point w) const;
  Clock::time_point host_at(pc::Time e) const;
  void anchor(Clock::time_point w, pc::Time e);
  void steer(Clock::time_point w);
  pc::Paced take_input(pc::Time goal, pc::Time e);
  void sit_out_pause();
  std::size_t frames(double seconds) const { return std::size_t(seconds * rate_hz_); }
  // The device's buffer, which the queue fills once more before it plays.
  double device_seconds() const { return double(kDeviceFrames) / rate_hz_; }

  pc::Machine& m_;
  HostLink& link_;
  SoundQueue* sound_;
  double rate_hz_;
  std::function<bool()> device_taking_;
  ClockSteer steer_;
  bool started_ = false;
  bool device_waited_ = false;
  Clock::time_point w0_;
  pc::Time e0_ = 0;
  double rate_ = 1;
  pc::Time horizon_ = 0;  // goals before it run without looking at the clock
  Clock::time_point last_steer_;
  bool was_taking_ = false;
  std::uint64_t gaps_seen_ = 0;
  double level_sum_ = 0, level_max_ = 0;
  std::vector<double> level_by_second_;
  std::uint64_t level_count_ = 0, stalls_ = 0, trims_ = 0;
};

}  // namespace host
