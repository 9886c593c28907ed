/*
 * Plays FM and General MIDI sound on a simulated PC through SoundRig and checks the samples that
 * come out: block sizes, when a note starts, silence, repeatability and the removal of DC. Frames
 * come at 48 to the millisecond, and the recorded samples hold two to a frame, left and right, so
 * a frame number is doubled to index them.
 */
#include "pc/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "pc/output_capacitor.h"
#include "sound_rig.h"

using pc::kMillisecond;
using pc::kSecond;
using pc::Time;

namespace {

// 12.5 ms are 600 frames: two full blocks of 240 and the remaining 120, which must have been
// handed over by the time run_until() returns.
TEST(Audio, BlocksEvery5msAndTheRestAtFlush) {
  SoundRig r;
  std::vector<std::size_t> blocks;
  r.audio.on_samples = [&](const std::int16_t*, std::size_t frames) { blocks.push_back(frames); };
  r.run_until(12 * kMillisecond + kMillisecond / 2);
  EXPECT_EQ(blocks, (std::vector<std::size_t>{240, 240, 120}));
  EXPECT_EQ(r.audio.frames_done(), 600u);
}

// The largest magnitude on either side in frames [from, to), cut off at the end of the recording.
// An empty range gives 0, so a test for silence must know that the frames exist.
int peak(const SoundRig& r, std::size_t from, std::size_t to) {
  int p = 0;
  for (std::size_t i = 2 * from; i < 2 * std::min(to, r.frames()); ++i) p = std::max(p, std::abs(int(r.samples[i])));
  return p;
}

TEST(Audio, GeneralMidiNoteStartsAtItsStampAndAllSoundOffSilences) {
  struct Case {
    Time note_on;
    bool sound_off;
  };
  const Case cases[] = {{10 * kMillisecond, true}, {33 * kMillisecond + 1234567, true}, {61 * kMillisecond, false}};
  std::vector<std::size_t> latency;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.note_on << (k.sound_off ? " with" : " without") << " All Sound Off");
    SoundRig r;
    r.midi_start();
    r.midi({0xC0, 16});  // an organ: it holds its level
    r.m.wait_until(k.note_on);
    Time arrived = r.midi({0x90, 60, 110});
    r.run_until(k.note_on + kSecond / 2);
    // The synth starts notes at its 64-frame block boundaries; the sound itself then
    // takes a fixed while to rise.
    std::size_t block = (r.audio.frame_at(arrived) + 63) / 64 * 64;
    // A note arriving at frame 481 is due at the block starting at 512; what remains up to the
    // first sound is the synth's own rise.
    std::size_t heard = r.first_sound();
    ASSERT_GE(heard, block);
    latency.push_back(heard - block);
    EXPECT_GT(peak(r, heard, heard + 4800), 1500);
    if (k.sound_off) r.midi({0xB0, 120, 0});
    // The reverb's tail dies away within a second or so.
    r.run_until(k.note_on + 2 * kSecond);
    // The final 4800 frames. The case without All Sound Off must still be loud here, which shows
    // that the silence in the others comes from the message and not from the organ fading.
    std::size_t last_tenth = r.audio.frame_at(k.note_on + 2 * kSecond - kSecond / 10);
    if (k.sound_off)
      EXPECT_EQ(peak(r, last_tenth, r.frames()), 0);
    else
      EXPECT_GT(peak(r, last_tenth, r.frames()), 1500);
  }
  // Equal latencies at different arrival times mean that rounding up to a block accounts for the
  // whole variation.
  EXPECT_EQ(std::count(latency.begin(), latency.end(), latency[0]), std::ptrdiff_t(latency.size()));
  EXPECT_LT(latency[0], 256u);
}

// A little of everything: an FM note, a General MIDI chord, timer polling.
std::vector<std::int16_t> session() {
  SoundRig r;
  r.opl(0x01, 0x20);
  r.opl(0x20, 0x01);
  r.opl(0x23, 0x01);
  r.opl(0x43, 0x00);
  r.opl(0x63, 0xF4);
  r.opl(0x83, 0x24);
  r.opl(0xE3, 0x01);
  r.opl(0xA0, 0x98);
  // Key on in block 4 with F-number 198h: 408 * 49716 / 65536, about 309.5 Hz. The write of 11h
  // later clears just the key bit, so the release keeps this pitch.
  r.opl_at(3 * kMillisecond + 777, 0xB0, 0x31);
  r.midi_start();
  for (std::uint8_t note : {48, 55, 64, 67}) r.midi({0x90, note, 100});
  r.opl(0x02, 0x00);
  r.opl(0x04, 0x21);
  // Waits for timer 1, about 256 steps of 80 us. Each read costs bus time, which is what moves the
  // clock on and lets the loop end.
  while (!(r.m.in(0x388) & 0x40)) {
  }
  r.opl(0xB0, 0x11);
  r.midi({0x80, 64, 0});
  r.run_until(300 * kMillisecond);
  return r.samples;
}

TEST(Audio, IdenticalRunsGiveIdenticalSamples) {
  std::vector<std::int16_t> a = session(), b = session();
  ASSERT_EQ(a.size(), 2u * 14400);
  EXPECT_EQ(a, b);
  // Two silent runs would also be equal, so some sample must differ from 0.
  EXPECT_NE(std::count(a.begin(), a.end(), 0), std::ptrdiff_t(a.size()));
}

}  // namespace

// A synth whose output is a constant: all DC.
struct DcSynth : pc::MidiOut {
  // Adds to the buffer, as a source mixed with others must, and does not overwrite it.
  void render(float* lr, std::size_t frames, float gain) override {
    for (std::size_t i = 0; i < 2 * frames; ++i) lr[i] += gain * 0.01f;
  }
  void message(const std::uint8_t*, std::size_t) override {}
};

TEST(Audio, GeneralMidiOutputIsCoupledThroughACapacitorAsTheFmCardIs) {
  pc::Config cfg;
  cfg.midi_out = [] { return std::make_unique<DcSynth>(); };
  SoundRig r(cfg);
  r.midi_start();
  std::size_t on = r.audio.frames_done();
  r.run_until(r.m.now() + kSecond);
  // Without this check the silence test at the end could pass on an empty range.
  ASSERT_GT(r.frames(), on + 48000 / 2);
  double start = r.samples[2 * on];
  EXPECT_GT(start, 0.9 * 0.01 * 3.29 * 32767) << "the step comes through at once";
  // first order, the FM card's corner: down to 1/e in 1 / (2 pi 5 Hz)
  std::size_t tau = on + std::size_t(48000 / (2 * M_PI * pc::OutputCapacitor::kCornerHz));
  EXPECT_NEAR(r.samples[2 * tau] / start, std::exp(-1.0), 0.02);
  EXPECT_EQ(r.samples[2 * tau], r.samples[2 * tau + 1]) << "both sides alike";
  // Half a second is over 15 time constants of about 1528 frames, so a step of some 1078 has
  // decayed to far below one sample unit.
  EXPECT_EQ(peak(r, on + 48000 / 2, r.frames()), 0) << "no DC left after half a second";
}
