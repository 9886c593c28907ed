#include "pc/audio.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "pc/machine.h"
#include "pc/mpu401.h"
#include "pc/opl2.h"

namespace pc {

namespace {
// Levels in 16-bit units. Full FM mixes and General MIDI mixes of the same song come
// out within a few dB of each other, a busy tune of either kind under full scale; the sum
// saturates rather than wraps.
constexpr float kOplGain = 1.4f;
constexpr float kMidiGain = 3.0f * 32767.0f;
__extension__ using Wide = __int128;

std::int16_t saturate(float v) { return std::int16_t(std::lrint(std::clamp(v, -32768.0f, 32767.0f))); }
}  // namespace

Audio::Audio(const Machine& m, Opl2& opl, Mpu401& mpu)
    : machine_(m),
      rate_(m.config().sample_rate),
      opl_(opl),
      mpu_(mpu),
      mix_(2 * std::size_t(frame_at(kBlockTime))),
      out_(mix_.size()) {}

Time Audio::frame_time(std::uint64_t n) const { return period_time(std::int64_t(n), rate_); }

std::uint64_t Audio::frame_at(Time t) const {
  return std::uint64_t((Wide(t) * rate_ + kSecond - 1) / kSecond);
}

void Audio::render_block(std::size_t frames) {
  bool listening = bool(on_samples);
  if (listening) std::fill(mix_.begin(), mix_.begin() + std::ptrdiff_t(2 * frames), 0.0f);
  std::size_t i = 0;
  while (i < frames) {
    Time t = frame_time(done_ + i);
    opl_.apply_until(t);
    mpu_.deliver_until(t);
    // Generate up to the frame where the next write lands.
    std::size_t stop = frames;
    Time next = std::min(opl_.next_write(), mpu_.next_byte());
    if (next != kNever) stop = std::size_t(std::min<std::uint64_t>(frames, frame_at(next) - done_));
    if (listening) {
      opl_.generate(&mix_[2 * i], stop - i, kOplGain);
      if (MidiOut* midi = mpu_.midi_out()) midi->render(&mix_[2 * i], stop - i, kMidiGain);
    }
    i = stop;
  }
  done_ += frames;
  if (!listening) return;
  std::transform(mix_.begin(), mix_.begin() + std::ptrdiff_t(2 * frames), out_.begin(), saturate);
  on_samples(out_.data(), frames);
}

void Audio::render_until(Time now) {
  std::uint64_t target = frame_at(now);
  std::size_t block = mix_.size() / 2;
  while (done_ < target) render_block(std::size_t(std::min<std::uint64_t>(block, target - done_)));
}

void Audio::flush() { render_until(machine_.now()); }

Audio& install_sound(Machine& m) {
  auto opl = std::make_unique<Opl2>(m.config().sample_rate);
  auto mpu = std::make_unique<Mpu401>(m.config());
  m.ports.map(Opl2::kAddressPort, Opl2::kDataPort, opl.get());
  m.ports.map(Mpu401::kDataPort, Mpu401::kStatusPort, mpu.get());
  m.opl = opl.get();
  m.mpu = mpu.get();
  m.owned.push_back(std::move(opl));
  m.owned.push_back(std::move(mpu));

  // The mixer lives in its timer, which lives as long as the machine's clock.
  auto audio = std::make_shared<Audio>(m, *m.opl, *m.mpu);
  Scheduler::Timer& timer = m.sched.add({});
  timer.fire = [audio, &timer, &m] {
    audio->render_until(m.now());
    timer.at(m.now() + Audio::kBlockTime);
  };
  timer.at(m.now() + Audio::kBlockTime);
  m.audio = audio.get();
  return *audio;
}

}  // namespace pc
