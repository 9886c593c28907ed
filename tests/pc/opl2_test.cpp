/*
 * Tests the FM chip at two levels. The timer and write-spacing tests mostly drive a bare chip,
 * passing the time of each port access themselves, so they can look one time unit before an event
 * and right at it. The sound tests mostly run a whole machine with its mixer and examine the
 * recorded 48 kHz stereo frames, often by comparing two runs that differ in one register write.
 * One test takes the chip's own samples and holds them against a reference core.
 */
#include "pc/opl2.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sound_rig.h"
#include "tests/oracle/opl2_oracle.h"

using pc::kMicrosecond;
using pc::kMillisecond;
using pc::Opl2;
using pc::Time;

namespace {

// Timer 1's flag is 40h and timer 2's 20h, each rising together with IRQ, hence C0h and A0h below.
// The other status bits are left out of the comparisons.
constexpr std::uint8_t kTop = 0xE0;  // IRQ and the two timer flags

// Index and value are written at the same instant, with no settling time. The chip still takes
// such writes; it only counts them as early.
struct Chip {
  Opl2 opl;
  void reg(Time t, std::uint8_t r, std::uint8_t v) {
    opl.out(Opl2::kAddressPort, r, t);
    opl.out(Opl2::kDataPort, v, t);
  }
  std::uint8_t status(Time t) { return opl.in(Opl2::kAddressPort, t); }
};

TEST(Opl2Timers, DetectionSequenceFindsTheChip) {
  Chip c;
  Time t = 0;
  c.reg(t, 4, 0x60);
  c.reg(t, 4, 0x80);
  EXPECT_EQ(c.status(t) & kTop, 0x00);
  // Preset FFh leaves one count of 80 µs to the overflow. Control 21h then starts timer 1 with
  // timer 2 masked, and the later 60h and 80h stop it and clear its flag.
  c.reg(t, 2, 0xFF);
  c.reg(t, 4, 0x21);
  EXPECT_EQ(c.status(t + 79 * kMicrosecond) & kTop, 0x00);
  EXPECT_EQ(c.status(t + 80 * kMicrosecond) & kTop, 0xC0);
  c.reg(t, 4, 0x60);
  c.reg(t, 4, 0x80);
  EXPECT_EQ(c.status(t + 81 * kMicrosecond) & kTop, 0x00);
}

TEST(Opl2Timers, FlagsRiseAtTheirOverflowAndNotBefore) {
  struct Case {
    std::uint8_t preset_reg, preset, control;
    Time overflow;
    std::uint8_t flags;
  };
  const Case cases[] = {
      {2, 0xFF, 0x01, 80 * kMicrosecond, 0xC0},
      {2, 0x00, 0x01, 256 * 80 * kMicrosecond, 0xC0},
      {3, 0xFF, 0x02, 320 * kMicrosecond, 0xA0},
      {3, 0xF0, 0x02, 16 * 320 * kMicrosecond, 0xA0},
      {3, 0x00, 0x02, 256 * 320 * kMicrosecond, 0xA0},
  };
  // A timer overflows after 256 minus its preset counts, of 80 µs for timer 1 and 320 µs for timer
  // 2: F0h in register 3 gives 16 counts, or 5120 µs. Starting at 3 ms shows that the count runs
  // from the control write and not from time zero.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "reg " << int(k.preset_reg) << " = " << int(k.preset));
    Chip c;
    Time start = 3 * kMillisecond;
    c.reg(start, k.preset_reg, k.preset);
    c.reg(start, 4, k.control);
    EXPECT_EQ(c.status(start + k.overflow - 1) & kTop, 0x00);
    EXPECT_EQ(c.status(start + k.overflow) & kTop, k.flags);
    // once up, the flag stays until a reset
    EXPECT_EQ(c.status(start + 3 * k.overflow) & kTop, k.flags);
  }
}

TEST(Opl2Writes, WritesSoonerThanTheChipTakesThemAreCounted) {
  struct Case {
    const char* what;
    Time index_to_value, value_to_next_index;
    std::uint64_t early;  // of the second register write
  };
  const Case cases[] = {
      {"the settle times", Opl2::kIndexSettle, Opl2::kValueSettle, 0},
      {"the usual 6 and 35 reads", 7 * kMicrosecond, 36 * kMicrosecond, 0},
      {"value right after its index", 1 * kMicrosecond, 36 * kMicrosecond, 1},
      {"index right after a value", 7 * kMicrosecond, 22 * kMicrosecond, 1},
      {"no waits at all", 1 * kMicrosecond, 1 * kMicrosecond, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Opl2 opl;
    Time t = kMillisecond;
    opl.out(Opl2::kAddressPort, 0xA0, t);
    opl.out(Opl2::kDataPort, 0x41, t += k.index_to_value);
    // No value came before the first index, so only the gap from index to value can be early here.
    // With no waits at all this counts 1, and the second register write adds 2, one for its index
    // and one for its value.
    EXPECT_EQ(opl.early_writes(), k.index_to_value < Opl2::kIndexSettle ? 1u : 0u) << "the first";
    std::uint64_t first = opl.early_writes();
    opl.out(Opl2::kAddressPort, 0xB0, t += k.value_to_next_index);
    opl.out(Opl2::kDataPort, 0x32, t += k.index_to_value);
    EXPECT_EQ(opl.early_writes() - first, k.early);
  }
}

TEST(Opl2Writes, StatusReadsBetweenWritesAreNotWrites) {
  Opl2 opl;
  opl.out(Opl2::kAddressPort, 0x20, 0);
  // The last read comes 1 µs before the value, so a read that restarted the settling time would
  // make that write count as early.
  for (int i = 1; i <= 40; ++i) opl.in(Opl2::kAddressPort, i * kMicrosecond);
  opl.out(Opl2::kDataPort, 0x01, 41 * kMicrosecond);
  EXPECT_EQ(opl.early_writes(), 0u);
}

TEST(Opl2Timers, MaskedTimerRaisesNoFlagAndResetClears) {
  Chip c;
  c.reg(0, 2, 0xFF);
  c.reg(0, 3, 0xFF);
  c.reg(0, 4, 0x43);  // both run, timer 1 masked
  EXPECT_EQ(c.status(kMillisecond) & kTop, 0xA0);
  c.reg(kMillisecond, 4, 0x80);
  EXPECT_EQ(c.status(kMillisecond) & kTop, 0x00);
  // Timer 2 keeps running: it overflows again at its next period.
  EXPECT_EQ(c.status(kMillisecond + 279 * kMicrosecond) & kTop, 0x00);
  // Timer 2 overflows at multiples of 320 µs from time 0. The last before the reset was at 960 µs,
  // and the next is at 1280, which is 280 after it.
  EXPECT_EQ(c.status(kMillisecond + 280 * kMicrosecond) & kTop, 0xA0);
}

TEST(Opl2Timers, StatusPollingLoopReadsOnceABusCycleUntilTheFlag) {
  SoundRig r;
  r.opl(3, 0x00);
  r.opl(4, 0x42);  // timer 2 alone: 81.92 ms
  Time start = r.m.now();
  std::uint64_t accesses = r.m.port_accesses;
  // Each read moves virtual time on by one bus cycle, and that alone brings the loop to the
  // overflow.
  while (!(r.m.in(Opl2::kAddressPort) & 0x20)) {
  }
  EXPECT_GE(r.m.now() - start, 256 * 320 * kMicrosecond);
  EXPECT_LT(r.m.now() - start, 256 * 320 * kMicrosecond + 2 * kMicrosecond);
  // the reads and the BIOS clock's end-of-interrupt writes, one bus cycle each
  EXPECT_EQ(r.m.now() - start, Time(r.m.port_accesses - accesses) * r.m.port_cost);
}

// Both of the FM card's conversions to 48 kHz.
constexpr pc::FmConverter kConverters[] = {pc::FmConverter::exact, pc::FmConverter::quick};
const char* named(pc::FmConverter c) { return c == pc::FmConverter::quick ? " quick" : " exact"; }
pc::Config converting_by(pc::FmConverter c) {
  pc::Config cfg;
  cfg.fm_converter = c;
  return cfg;
}

// A plain sine on `ch`: quiet modulator, loud sustained carrier, 440 Hz.
void tone(SoundRig& r, int ch, Time key_on) {
  // Operator registers lie in groups of three channels, 8 apart, with the carrier 3 above its
  // modulator. Channel 4 gives 1 + 8 = 9, so its modulator is at 29h and its carrier at 2Ch.
  int op = ch % 3 + 8 * (ch / 3);
  const std::uint8_t regs[][2] = {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00},
                                  {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x00}};
  for (const auto& reg : regs) r.opl(std::uint8_t(reg[0] + op), reg[1]);
  r.opl(std::uint8_t(0xA0 + ch), 0x41);
  r.opl(std::uint8_t(0xC0 + ch), 0x00);
  // The key-on time must leave room for the twenty port accesses of the setup above. With kNever
  // the same setup is written but no key-on, which gives the silent twin of a run. The 32h holds
  // the key-on bit, block 4 and the top bits of the frequency number 241h.
  if (key_on != pc::kNever) r.opl_at(key_on, std::uint8_t(0xB0 + ch), 0x32);
}

// `side` is 0 for left and 1 for right, and `from` must be below the number of frames, or the mean
// divides by zero.
double rms(const SoundRig& r, int side, std::size_t from) {
  double sum = 0;
  for (std::size_t f = from; f < r.frames(); ++f) sum += double(r.samples[2 * f + side]) * r.samples[2 * f + side];
  return std::sqrt(sum / double(r.frames() - from));
}

// The first frame where two renderings differ, or the shorter one's length.
std::size_t first_difference(const SoundRig& a, const SoundRig& b) {
  // The left side is enough, as the chip has a single output heard alike on both.
  std::size_t n = std::min(a.frames(), b.frames());
  for (std::size_t f = 0; f < n; ++f)
    if (a.samples[2 * f] != b.samples[2 * f]) return f;
  return n;
}

TEST(Opl2Sound, KeyOnSoundsAtItsSample) {
  struct Case {
    Time key_on;
    bool after_a_note;  // a short note has played and died away first
  };
  const Case cases[] = {{kMillisecond, false},
                        {5 * kMillisecond, false},
                        {7 * kMillisecond + 123456789, false},
                        {20 * kMillisecond + 20833333, false},
                        {40 * kMillisecond + 7654321, true}};
  for (pc::FmConverter converter : kConverters) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.key_on << named(converter));
      // The same run with and without the key-on: they part where it is heard.
      auto run = [&](bool key) {
        // On the heap because the rig's sample callback holds the rig's address, which must stay
        // the same after the return.
        auto r = std::make_unique<SoundRig>(converting_by(converter));
        if (k.after_a_note) {
          tone(*r, 0, kMillisecond);
          r->opl(0x80, 0x0F);  // both operators release fast
          r->opl(0x83, 0x0F);
          r->opl_at(2 * kMillisecond, 0xB0, 0x12);
          r->m.wait_until(k.key_on - 5 * kMillisecond);
        }
        tone(*r, 0, key ? k.key_on : pc::kNever);
        r->run_until(k.key_on + 10 * kMillisecond);
        return r;
      };
      auto with = run(true), without = run(false);
      std::size_t expected = with->audio.frame_at(k.key_on);
      std::size_t heard = first_difference(*with, *without);
      // One frame of tolerance on either side. The 1 is added to `heard` because subtracting it
      // from an unsigned `expected` of 0 would wrap.
      EXPECT_GE(heard + 1, expected);
      EXPECT_LE(heard, expected + 1);
    }
  }
}

// The chip runs through silence as through sound: what comes out is what the oracle
// gives when clocked at 49716 Hz from the start, each write at the sample it falls on.
TEST(Opl2Sound, ClockedThroughSilenceSampleForSample) {
  struct Write {
    Time at;
    std::uint8_t reg, value;
  };
  // A note with tremolo and vibrato (the LFOs show any pause) keyed after silence,
  // released, and keyed again; set up at once, or only after a while of an untouched chip.
  auto song = [](Time setup) {
    std::vector<Write> w;
    const std::uint8_t regs[][2] = {{0x01, 0x20}, {0xBD, 0xC0}, {0x20, 0xE1}, {0x23, 0xE1},
                                    {0x40, 0x10}, {0x43, 0x00}, {0x60, 0xF2}, {0x63, 0xF2},
                                    {0x80, 0x35}, {0x83, 0x35}, {0xC0, 0x06}, {0xA0, 0x27}};
    for (const auto& r : regs) w.push_back({setup, r[0], r[1]});
    w.push_back({pc::kSecond + 12345678, 0xB0, 0x31});
    w.push_back({pc::kSecond + 90 * kMillisecond, 0xB0, 0x11});
    w.push_back({3 * pc::kSecond / 2 + 777777, 0xB0, 0x31});
    return w;
  };
  const std::vector<Write> cases[] = {song(0), song(800 * kMillisecond + 4321), {}};
  for (const std::vector<Write>& writes : cases) {
    SCOPED_TRACE(writes.empty() ? "no write" : "set up at " + std::to_string(writes[0].at));
    Opl2 opl;
    // The writes all go in before anything is rendered, so the chip has to hold each one until the
    // sample its time falls on.
    for (const Write& w : writes) {
      opl.out(Opl2::kAddressPort, w.reg, w.at);
      opl.out(Opl2::kDataPort, w.value, w.at);
    }
    std::vector<float> got;
    for (Time piece : {300 * kMillisecond, 700 * kMillisecond, 1700 * kMillisecond})  // as the mixer does
      opl.clock_until(piece, got);
    // Sample 0 falls at time 0, hence the extra one: 1.7 s hold 84517.2 sample periods, which
    // makes samples 0 to 84517.
    ASSERT_EQ(got.size(), std::size_t(1.7 * Opl2::kSampleRate) + 1);
    EXPECT_EQ(opl.samples_done(), got.size());

    Opl2Oracle core;
    std::size_t next = 0, differ = 0, sound = 0;
    for (std::size_t n = 0; n < got.size(); ++n) {
      for (; next < writes.size() && writes[next].at <= Opl2::sample_time(n); ++next)
        core.write(writes[next].reg, writes[next].value);
      std::int16_t s;
      core.generate(&s, 1);
      if (float(s) != got[n]) ++differ;
      if (s != 0) ++sound;
    }
    EXPECT_EQ(differ, 0u);
    // Guards against two silent streams passing as equal, and checks that an untouched chip stays
    // silent.
    EXPECT_EQ(sound > 0, !writes.empty());
  }
}

TEST(Opl2Sound, SilentWithoutKeyOn) {
  SoundRig r;
  for (int ch = 0; ch < 9; ++ch) tone(r, ch, pc::kNever);
  r.run_until(100 * kMillisecond);
  EXPECT_EQ(r.frames(), 4800u);
  EXPECT_EQ(r.first_sound(), r.frames());
}

TEST(Opl2Sound, EveryChannelIsHeardAlikeOnBothSides) {
  for (pc::FmConverter converter : kConverters) {
    for (int ch = 0; ch < 9; ++ch) {
      SCOPED_TRACE(testing::Message() << ch << named(converter));
      SoundRig r(converting_by(converter));
      tone(r, ch, kMillisecond);
      r.run_until(50 * kMillisecond);
      // Starts at frame 480, or 10 ms, to leave out the silence before the key-on at 1 ms and the
      // onset of the note.
      EXPECT_GT(rms(r, 0, 480), 1000.0);
      bool same = true;
      for (std::size_t f = 0; f < r.frames(); ++f) same = same && r.samples[2 * f] == r.samples[2 * f + 1];
      EXPECT_TRUE(same) << "the chip has one output";
      EXPECT_EQ(r.audio.short_frames(), 0u) << "the converter kept up with the mixer";
    }
  }
}

}  // namespace

TEST(Opl2Sound, WaveformsNeedTheEnableBit) {
  auto render = [](std::uint8_t test_reg, std::uint8_t waveform, bool enable_first = true) {
    SoundRig r;
    if (enable_first) r.opl(0x01, test_reg);
    // E3h belongs to channel 0's carrier, the operator that is heard. tone() writes neither this
    // register nor register 1, so the choice made here lasts.
    r.opl(0xE3, waveform);
    if (!enable_first) r.opl(0x01, test_reg);
    tone(r, 0, kMillisecond);
    r.run_until(30 * kMillisecond);
    return r.samples;
  };
  const std::vector<std::int16_t> sine = render(0x00, 0);
  struct Case {
    std::uint8_t test_reg, waveform;
    bool enable_first, sine;
  };
  const Case cases[] = {{0x00, 1, true, true},  {0x00, 3, true, true},   {0x20, 0, true, true},
                        {0x20, 1, true, false}, {0x20, 3, true, false}, {0x20, 1, false, false}};
  // Without the enable bit a chosen waveform still sounds as the sine. The last case shows that
  // the choice is kept all the same: waveform 1 written first is heard once the bit is set.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "reg 1 = " << int(k.test_reg) << ", waveform " << int(k.waveform)
                                    << (k.enable_first ? ", enabled first" : ", enabled after"));
    EXPECT_EQ(render(k.test_reg, k.waveform, k.enable_first) == sine, k.sine);
  }
}
