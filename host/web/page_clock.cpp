#include "host/web/page_clock.h"

#include <emscripten.h>

#include <algorithm>

#include "host/web/page.h"
#include "pc/vga.h"

namespace host {

namespace {
// The sound the device holds at frame ends aims at this at first: the page hands the
// device a frame's 14.3 ms at a time, and the browser's own turns come on top.
constexpr double kTargetSeconds = 0.035;
// Each time the device ran dry the target rises by this much, up to kMostTarget.
constexpr double kRaiseSeconds = 0.005, kMostTarget = 0.080;
constexpr int kMostKeys = 32;
// A device this far over its target (a stalled or late device) is cut back at once.
constexpr double kTrimAboveSeconds = 0.050;
// How long the first frame waits for the sound device to start.
constexpr double kDeviceStartMs = 3000;
// A frame end at most this far ahead of the clock goes on without a sleep: the machine
// makes two frames a turn and sleeps through both, so the browser wakes it half as
// often. The sound it makes ahead is what the device holds above its target.
constexpr pc::Time kLead = 21 * pc::kMillisecond;
}  // namespace

PageClock::PageClock(pc::Machine& m) : m_(m), steer_(kTargetSeconds) { page_sound_target(kTargetSeconds); }

void PageClock::anchor(double ms, pc::Time e) {
  w0_ = ms;
  e0_ = e;
}

// The page looks at its clock and its keys only at frame ends: a goal before the end of
// the frame under way is reached at once.
pc::Paced PageClock::pace(pc::Time goal) {
  if (goal >= horizon_) {
    if (pc::Time end = pc::Vga::frame_end(m_.vga->frames_displayed() + 1); goal < end) horizon_ = end;
  }
  if (goal < horizon_) return {goal, {}, horizon_};
  if (!started_) start();
  for (;;) {
    if (page_paused()) {
      sit_out_pause();
      continue;
    }
    double w = emscripten_get_now();
    pc::Time e = emulated_at(w);
    if (e > m_.now() + kMaxBehind) {
      ++stalls_;
      anchor(w, m_.now());
      e = m_.now();
    }
    std::uint32_t changes[kMostKeys];
    if (int n = page_take_keys(changes, kMostKeys); n > 0) {
      pc::Paced p{std::clamp(e, m_.now(), goal), {}};
      for (int i = 0; i < n; ++i) p.keys.push_back({std::uint16_t(changes[i]), (changes[i] >> 16) != 0});
      return p;
    }
    if (e >= goal) {
      steer(w);
      horizon_ = goal;
      return {goal, {}, horizon_};
    }
    if (e + kLead >= goal && !ahead_) {
      ahead_ = true;
      horizon_ = goal;
      return {goal, {}, horizon_};
    }
    ahead_ = false;
    ++sleeps_;
    page_sleep(host_at(goal) - w);
  }
}

// Emulated time starts once the sound device takes sound (at most kDeviceStartMs after
// the first frame), so that none piles up while a device starts.
void PageClock::start() {
  started_ = true;
  for (double give_up = emscripten_get_now() + kDeviceStartMs;
       page_sound_device() && page_sound_level() < 0 && emscripten_get_now() < give_up;)
    page_sleep(2);
  anchor(emscripten_get_now(), m_.now());
  last_steer_ = w0_;
}

void PageClock::sit_out_pause() {
  while (page_paused()) page_sleep(200);
  std::uint32_t changes[kMostKeys];
  while (page_take_keys(changes, kMostKeys) > 0) {
  }  // what was typed while paused is not the program's
  anchor(emscripten_get_now(), m_.now());
  last_steer_ = w0_;
}

void PageClock::steer(double ms) {
  double dt = (ms - last_steer_) / 1000;
  last_steer_ = ms;
  double level = page_sound_level();
  bool taking = level >= 0;
  if (std::uint32_t gaps = page_sound_gaps(); gaps > gaps_seen_) {
    gaps_seen_ = gaps;
    steer_.raise_target(kRaiseSeconds, kMostTarget);
    page_sound_target(steer_.target());
  }
  // a device that starts (late, or again after a stall) gets the target, not the backlog
  if (taking && (!was_taking_ || level > steer_.target() + kTrimAboveSeconds)) {
    if (level > steer_.target() + kTrimAboveSeconds) {
      page_sound_trim(steer_.target());
      ++trims_;
      level = steer_.target();
    }
    steer_.reset_level(std::min(level, steer_.target()));
  }
  was_taking_ = taking;
  if (!taking) return;
  double r = steer_.update(level, dt);
  if (r != rate_) {
    anchor(ms, emulated_at(ms));
    rate_ = r;
  }
}

}  // namespace host
