#include "pc/audio.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "pc/machine.h"
#include "pc/mpu401.h"
#include "pc/opl2.h"

namespace pc {

namespace {
// Levels in 16-bit units: the FM and General MIDI renderings of each song come out
// within about 1 LU of each other, every song's peaks under -1 dBFS
// (scripts/check-loudness.sh measures them); the sum saturates rather than wraps.
constexpr float kOplGain = 1.4f;
constexpr float kMidiGain = 3.29f * 32767.0f;
__extension__ using Wide = __int128;

std::int16_t saturate(float v) { return std::int16_t(std::lrint(std::clamp(v, -32768.0f, 32767.0f))); }
}  // namespace

Audio::Audio(const Machine& m, Opl2& opl, Mpu401& mpu)
    : machine_(m),
      rate_(m.config().sample_rate),
      opl_(opl),
      mpu_(mpu),
      opl_out_(Opl2::kSampleRate, rate_, m.config().fm_converter),
      synth_out_{OutputCapacitor(rate_), OutputCapacitor(rate_)},
      synth_(2 * std::size_t(frame_at(kBlockTime))),
      mix_(synth_.size()),
      out_(mix_.size()) {}

Time Audio::frame_time(std::uint64_t n) const { return period_time(std::int64_t(n), rate_); }

std::uint64_t Audio::frame_at(Time t) const {
  return std::uint64_t((Wide(t) * rate_ + kSecond - 1) / kSecond);
}

void Audio::render_block(std::size_t frames) {
  bool listening = bool(on_samples);
  Time end = frame_time(done_ + frames);
  if (listening) {
    opl_.clock_until(end + kLookahead, chip_);
    opl_out_.take(chip_);
    std::fill(mix_.begin(), mix_.begin() + std::ptrdiff_t(2 * frames), 0.0f);
    std::fill(synth_.begin(), synth_.begin() + std::ptrdiff_t(2 * frames), 0.0f);
  } else {
    opl_.apply_until(end);
  }
  // General MIDI: rendered up to the frame where the next byte lands.
  std::size_t i = 0;
  while (i < frames) {
    mpu_.deliver_until(frame_time(done_ + i));
    std::size_t stop = frames;
    if (Time next = mpu_.next_byte(); next != kNever)
      stop = std::size_t(std::clamp<std::uint64_t>(frame_at(next), done_ + i + 1, done_ + frames) - done_);
    if (MidiOut* midi = mpu_.midi_out(); midi && listening) midi->render(&synth_[2 * i], stop - i, kMidiGain);
    i = stop;
  }
  if (listening && mpu_.midi_out())
    for (std::size_t k = 0; k < 2 * frames; ++k) mix_[k] = synth_out_[k & 1].pass(synth_[k]);
  if (listening) opl_out_.mix(done_, frames, kOplGain, mix_.data());
  done_ += frames;
  if (!listening) return;
  std::transform(mix_.begin(), mix_.begin() + std::ptrdiff_t(2 * frames), out_.begin(), saturate);
  on_samples(out_.data(), frames);
}

void Audio::render_to(std::uint64_t end) {
  std::size_t block = mix_.size() / 2;
  while (done_ < end) render_block(std::size_t(std::min<std::uint64_t>(block, end - done_)));
}

void Audio::render_until(Time now) {
  if (now < kLookahead) return;
  // Frames whose time plus the lookahead is not after now: the chip has all their writes.
  render_to(std::uint64_t(Wide(now - kLookahead) * rate_ / kSecond));
}

void Audio::flush() { render_to(frame_at(machine_.now())); }

Audio& install_sound(Machine& m) {
  install_opl2(m);
  install_mpu401(m);

  // The mixer is the machine's, like the devices; its timer renders a block at a time.
  auto owned = std::make_unique<Audio>(m, *m.opl, *m.mpu);
  Audio* audio = owned.get();
  m.owned.push_back(std::move(owned));
  Scheduler::Timer& timer = m.sched.add({});
  timer.fire = [audio, &timer, &m] {
    audio->render_until(m.now());
    timer.at(m.now() + Audio::kBlockTime);
  };
  timer.at(m.now() + Audio::kBlockTime + Audio::kLookahead);
  m.audio = audio;
  return *audio;
}

}  // namespace pc
