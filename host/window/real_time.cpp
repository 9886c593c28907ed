#include "host/window/real_time.h"

#include <algorithm>

#include "host/core/stop_signals.h"
#include "pc/keyboard.h"
#include "pc/vga.h"

namespace host {

namespace {
using Clock = std::chrono::steady_clock;

// The sound queue's level at frame ends aims at this at first: the device takes
// 768 frames (16 ms) at a time, the machine gives a frame's 14.3 ms at once, and a
// machine thread woken a few ms late on a busy host must not find the queue dry.
constexpr double kTargetSeconds = 0.020;
// Each time the queue runs dry the target rises by this much, up to kMostTarget.
constexpr double kRaiseSeconds = 0.004, kMostTarget = 0.060;
// How long the machine waits, its first picture shown, for the sound device to start.
constexpr auto kDeviceStart = std::chrono::seconds(3);
// A queue this far over its target (a stalled or late device) is cut back at once.
constexpr double kTrimAboveSeconds = 0.050;
}  // namespace

RealTime::RealTime(pc::Machine& m, HostLink& link, SoundQueue* sound, unsigned rate, std::function<bool()> device_taking)
    : m_(m), link_(link), sound_(sound), rate_hz_(rate), device_taking_(std::move(device_taking)), steer_(kTargetSeconds) {
  if (sound_) sound_->set_prefill(frames(kTargetSeconds + device_seconds()));
}

pc::Time RealTime::emulated_at(Clock::time_point w) const {
  double ps = double(std::chrono::duration_cast<std::chrono::nanoseconds>(w - w0_).count()) * 1000.0 * rate_;
  return e0_ + pc::Time(ps);
}

Clock::time_point RealTime::host_at(pc::Time e) const {
  double ns = double(e - e0_) / 1000.0 / rate_;
  return w0_ + std::chrono::nanoseconds(std::int64_t(ns));
}

void RealTime::anchor(Clock::time_point w, pc::Time e) {
  w0_ = w;
  e0_ = e;
}

pc::Paced RealTime::pace(pc::Time goal) {
  if (goal < horizon_) return {goal, {}, horizon_};
  const pc::Time frame = pc::Vga::frame_end(m_.vga->frames_displayed() + 1);
  if (goal < frame) {
    horizon_ = frame;  // the rest of the frame runs at once
    return {goal, {}, horizon_};
  }
  if (!started_) {
    started_ = true;
    anchor(Clock::now(), m_.now());
    last_steer_ = w0_;
  }
  if (!device_waited_ && m_.vga->frames_displayed() > 0) {
    // the first picture is up (handed over as it was displayed), whatever the sound
    // device does; the device takes a moment to start, and time goes on with it, so that
    // no sound is lost to it (one that does not start is not waited for long)
    device_waited_ = true;
    for (Clock::time_point give_up = Clock::now() + kDeviceStart; sound_ && !device_taking_() && Clock::now() < give_up;)
      link_.wait_until(Clock::now() + std::chrono::milliseconds(2));
    anchor(Clock::now(), m_.now());
    last_steer_ = w0_;
  }
  for (;;) {
    if (link_.closed()) throw pc::HostStop{kStatusClosed};
    if (link_.paused() && !stop_signal()) {
      sit_out_pause();
      continue;
    }
    Clock::time_point w = Clock::now();
    pc::Time e = emulated_at(w);
    if (e > m_.now() + kMaxBehind) {
      ++stalls_;
      anchor(w, m_.now());
      e = m_.now();
    }
    if (link_.take_recording_request() && on_record) on_record();
    if (link_.has_keys()) return take_input(goal, e);
    if (e >= goal) {
      steer(w);
      horizon_ = goal;
      return {goal, {}, horizon_};
    }
    link_.wait_until(host_at(goal));
  }
}

void RealTime::sit_out_pause() {
  if (sound_) sound_->set_paused(true);
  // a stop signal ends the pause: time goes on, so that the session's look for it comes
  while (link_.paused() && !link_.closed() && !stop_signal())
    link_.wait_until(Clock::now() + std::chrono::milliseconds(200));
  // what was typed while paused is not the program's, but a key let go then is no
  // longer held
  link_.keep_releases(link_.take_keys());
  if (sound_) sound_->set_paused(false);
  anchor(Clock::now(), m_.now());
  last_steer_ = w0_;
}

pc::Paced RealTime::take_input(pc::Time goal, pc::Time e) {
  pc::Paced p{std::clamp(e, m_.now(), goal), {}};
  for (const HostKey& k : link_.take_keys()) p.keys.push_back({k.code, k.down});
  return p;
}

void RealTime::steer(Clock::time_point w) {
  double dt = std::chrono::duration<double>(w - last_steer_).count();
  last_steer_ = w;
  if (!sound_) return;
  double level = double(sound_->level()) / rate_hz_;
  level_sum_ += level;
  level_max_ = std::max(level_max_, level);
  std::size_t second = std::size_t(m_.now() / pc::kSecond);
  if (level_by_second_.size() <= second) level_by_second_.resize(second + 1, 0);
  level_by_second_[second] = std::max(level_by_second_[second], level);
  ++level_count_;
  std::uint64_t gaps = sound_->counts().gaps;
  if (gaps > gaps_seen_) {
    gaps_seen_ = gaps;
    steer_.raise_target(kRaiseSeconds, kMostTarget);
    sound_->set_prefill(frames(steer_.target() + device_seconds()));
  }
  bool taking = device_taking_();
  // a device that starts (late, or again after a stall) gets the target, not the backlog
  if ((taking && !was_taking_) || level > steer_.target() + kTrimAboveSeconds) {
    if (level > steer_.target() + device_seconds()) {
      sound_->trim_to(frames(steer_.target()));
      ++trims_;
    }
    steer_.reset_level(std::min(level, steer_.target()));
  }
  was_taking_ = taking;
  if (!taking) return;
  double r = steer_.update(double(sound_->level()) / rate_hz_, dt);
  if (r != rate_) {
    anchor(w, emulated_at(w));
    rate_ = r;
  }
}

RealTime::Figures RealTime::figures() const {
  return {rate_, steer_.target(), level_count_ ? level_sum_ / double(level_count_) : 0, level_max_, stalls_, trims_,
          level_by_second_};
}

}  // namespace host
