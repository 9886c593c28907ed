// Our FM synthesis against the oracle (the library core it replaced), sample for
// sample: random register streams that reach every register and every corner the
// chip has, and nine loud voices whose sum goes past what 16 bits hold.
#include "pc/opl2_synth.h"

#include <gtest/gtest.h>

#include "tests/oracle/opl2_streams.h"

namespace {

void put(Opl2Stream& s, std::uint64_t at, unsigned reg, unsigned value) {
  s.push_back({at, std::uint8_t(reg), std::uint8_t(value)});
}
// The offset of an operator in the operator register groups.
unsigned offset(unsigned ch, unsigned slot) { return (ch / 3) * 8 + ch % 3 + 3 * slot; }

// Nine voices at full level, the same note keyed together: their sum goes past what
// 16 bits hold.
Opl2Stream loud_voices() {
  Opl2Stream s;
  for (unsigned ch = 0; ch < 9; ++ch) {
    for (unsigned slot : {0, 1}) {
      put(s, 0, 0x20 + offset(ch, slot), 0x21);
      put(s, 0, 0x40 + offset(ch, slot), slot ? 0x00 : 0x3F);
      put(s, 0, 0x60 + offset(ch, slot), 0xF0);
      put(s, 0, 0x80 + offset(ch, slot), 0x0F);
    }
    put(s, 0, 0xA0 + ch, 0x00);
    put(s, 0, 0xB0 + ch, 0x32);
  }
  for (unsigned ch = 0; ch < 9; ++ch) put(s, 30000, 0xB0 + ch, 0x12);
  return s;
}

// A note released at the fastest rate and keyed again at each sample around the end of
// its release: the release passes the bottom for a sample, and a key-on then starts
// the attack from past the bottom. The attack is fast (rate 14) and the note high, at
// the sine's peak the sample after the key-on, so that the one step's difference is heard.
Opl2Stream key_on_around_release_end() {
  Opl2Stream s;
  const unsigned car = offset(0, 1);
  put(s, 0, 0x20 + offset(0, 0), 0x00);
  put(s, 0, 0x40 + offset(0, 0), 0x3F);  // the modulator silent
  put(s, 0, 0x20 + car, 0x2F);            // sustained, 15 times the frequency
  put(s, 0, 0x40 + car, 0x00);
  put(s, 0, 0x60 + car, 0xED);  // attack 14, decay 13
  put(s, 0, 0x80 + car, 0x1F);  // sustain level 1, release 15
  put(s, 0, 0xA0, 0x22);        // with block 4, a quarter turn in two samples
  std::uint64_t at = 10;
  for (unsigned lead = 0; lead < 16; ++lead)    // the decay ends at 16 or 17, as the ticks fall
    for (unsigned gap = 120; gap < 130; ++gap) {  // the release takes about 124 samples
      at += lead;
      put(s, at, 0xB0, 0x32);
      put(s, at + 300, 0xB0, 0x12);
      at += 300 + gap;
    }
  put(s, at, 0xB0, 0x32);
  return s;
}

TEST(Opl2Synth, SampleForSampleWithTheOracle) {
  struct Case {
    std::string name;
    Opl2Stream stream;
    std::uint64_t samples;
  };
  std::vector<Case> cases = {{"nine loud voices", loud_voices(), 60000},
                             {"key-ons around a release's end", key_on_around_release_end(), 70000}};
  for (std::uint64_t seed = 1; seed <= 4; ++seed)
    cases.push_back({"random " + std::to_string(seed), random_stream(seed, 1'000'000), 1'000'000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opl2Comparison r = compare(c.stream, c.samples);
    EXPECT_EQ(r.differ_at, c.samples) << "the first sample that differs";
    EXPECT_GT(r.sounding, c.samples / 3) << "the stream is heard";
  }
}

}  // namespace
