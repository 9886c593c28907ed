#include "players/midi/opl_fm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "capture_devices.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "players/midi/opl_voice.h"

extern const unsigned char genmidi_bank[];

namespace {

using midi::g_opl_voice;
using midi::kOplVoices;

// The carrier operator of each voice (register offsets).
constexpr int kCarrier[kOplVoices] = {3, 4, 5, 11, 12, 13, 19, 20, 21};

class OplFm : public ::testing::Test {
 protected:
  OplFm() {
    m.ports.map(0x388, 0x389, &opl, "opl2");
    midi::OplReset(0x388);
  }
  void On(int ch, int note, int vel = 100) { midi::OplMessage(std::uint8_t(0x90 | ch), std::uint8_t(note), std::uint8_t(vel)); }
  void Off(int ch, int note) { midi::OplMessage(std::uint8_t(0x80 | ch), std::uint8_t(note), 0); }
  void Control(int ch, int number, int value) {
    midi::OplMessage(std::uint8_t(0xB0 | ch), std::uint8_t(number), std::uint8_t(value));
  }
  // Is the key `note` of `ch` sounding, by the chip's registers?
  int Sounding(int ch, int note) {
    int n = 0;
    for (int v = 0; v < kOplVoices; ++v)
      n += g_opl_voice[v].keyed && g_opl_voice[v].channel == ch && g_opl_voice[v].note == note &&
           (opl.regs[std::size_t(0xB0 + v)] & 0x20);
    return n;
  }
  // The piano's (program 0's) carrier attenuation of its own, in the bank.
  static int PianoLevel() { return genmidi_bank[8 + 4 + 7 + 5] & 0x3F; }
  // The frequency a voice's registers give, in Hz.
  double Hz(int v) {
    int fnum = opl.regs[std::size_t(0xA0 + v)] | (opl.regs[std::size_t(0xB0 + v)] & 3) << 8;
    int block = (opl.regs[std::size_t(0xB0 + v)] >> 2) & 7;
    return fnum * 49716.0 / double(1 << (20 - block));
  }

  pc::Machine m;

  pc::Run run{m};
  capture::Opl opl;
};

TEST_F(OplFm, StealingNeverTakesANoteNotYetHeard) {
  // A step: a new player tick (ch -1), a note on, a note off (velocity 0), or a
  // program change (velocity -1, the program in `note`).
  struct Step {
    int ch, note, vel;
  };
  constexpr Step kTick{-1, 0, 0};
  auto nine = [](int ch, int first, std::vector<Step> s = {}) {
    for (int n = 0; n < 9; ++n) s.push_back({ch, first + n, 100});
    return s;
  };
  // one note on each of channels 1-9: nine tunes, no chord
  auto apart = [](std::vector<Step> s = {}) {
    for (int ch = 0; ch < 9; ++ch) s.push_back({ch, 60 + ch, 100});
    return s;
  };
  auto then = [](std::vector<Step> a, std::initializer_list<Step> b) {
    a.insert(a.end(), b);
    return a;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<int, int>> heard, unheard;  // (channel, key)
  };
  const Case cases[] = {
      {"a note in a later tick takes the oldest inner note of a chord, not its bass or top",
       then(nine(0, 60), {kTick, {1, 80, 100}}), {{1, 80}, {0, 60}, {0, 62}, {0, 68}}, {{0, 61}}},
      {"a tenth note in the same tick takes an inner note of a chord of its tick",
       then(nine(0, 60), {{1, 80, 100}}), {{1, 80}, {0, 60}, {0, 62}, {0, 68}}, {{0, 61}}},
      {"with no chord to thin a tenth note in the same tick goes unheard", then(apart(), {{9, 80, 100}}),
       {{0, 60}, {8, 68}}, {{9, 80}}},
      {"a note that starts as another ends takes its voice",
       then(nine(0, 60), {kTick, {0, 64, 0}, {0, 70, 100}}), {{0, 70}, {0, 60}, {0, 61}, {0, 68}}, {{0, 64}}},
      {"a drum with a chord takes an inner note of it", then(nine(0, 60), {{9, 36, 100}}), {{9, 36}, {0, 60}, {0, 68}},
       {{0, 61}}},
      {"a melody note takes a drum's voice of its tick", then({{9, 36, 100}}, {{0, 60, 100}, {1, 61, 100}, {2, 62, 100},
        {3, 63, 100}, {4, 64, 100}, {5, 65, 100}, {6, 66, 100}, {7, 67, 100}, {8, 68, 100}}),
       {{0, 60}, {8, 68}}, {{9, 36}}},
      {"an older drum goes before an older melody note",
       {{0, 50, 100}, {9, 36, 100}, kTick, kTick, kTick, kTick, kTick, kTick, kTick, kTick, {0, 60, 100}, {0, 61, 100}, {0, 62, 100}, {0, 63, 100}, {0, 64, 100},
        {0, 65, 100}, {0, 66, 100}, kTick, {1, 80, 100}},
       {{1, 80}, {0, 50}, {0, 66}},
       {{9, 36}}},
      {"a decayed xylophone note goes before an older held flute note",
       then(nine(0, 60, {{0, 73, -1}, {1, 13, -1}}),
            {{0, 68, 0}, {1, 84, 100}, kTick, kTick, kTick, kTick, kTick, kTick, kTick, kTick, kTick, kTick, kTick,
             kTick, kTick, kTick, kTick, kTick, kTick, kTick, kTick, kTick, kTick, {2, 90, 100}}),
       {{2, 90}, {0, 60}, {0, 67}},
       {{1, 84}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    midi::OplReset(0x388);
    for (const Step& st : c.steps) {
      if (st.ch < 0) midi::OplNextTick();
      else if (st.vel < 0) midi::OplMessage(std::uint8_t(0xC0 | st.ch), std::uint8_t(st.note), 0);
      else if (st.vel) On(st.ch, st.note, st.vel);
      else Off(st.ch, st.note);
    }
    for (auto [ch, key] : c.heard) EXPECT_EQ(Sounding(ch, key), 1) << ch << ":" << key << " sounds";
    for (auto [ch, key] : c.unheard) EXPECT_EQ(Sounding(ch, key), 0) << ch << ":" << key << " is silent";
  }
}

TEST_F(OplFm, ReleasedVoicesAreTakenOldestFirst) {
  for (int n = 60; n < 69; ++n) On(0, n);
  Off(0, 63);
  Off(0, 61);
  On(0, 80);
  EXPECT_EQ(g_opl_voice[3].note, 80) << "the voice released first";
  EXPECT_EQ(Sounding(0, 60), 1) << "nothing still held was stolen";
}

TEST_F(OplFm, NoteOffOrVelocityZeroEndsTheNote) {
  struct Case {
    std::uint8_t status, velocity;
  } cases[] = {{0x80, 64}, {0x90, 0}};
  for (const Case& c : cases) {
    On(0, 60);
    On(0, 64);
    midi::OplMessage(c.status, 60, c.velocity);
    EXPECT_EQ(Sounding(0, 60), 0) << std::hex << int(c.status);
    EXPECT_EQ(Sounding(0, 64), 1) << "only that key";
    Off(0, 64);
  }
}

TEST_F(OplFm, ResetControllersBringsDefaultsBack) {
  Control(0, 11, 20);
  Control(0, 64, 127);
  midi::OplMessage(0xE0, 0x7F, 0x7F);
  On(0, 69);
  Off(0, 69);  // held by the pedal
  On(0, 72);
  int v = 0;
  while (g_opl_voice[v].note != 72) ++v;
  double bent = Hz(v);
  Control(0, 121, 0);
  EXPECT_EQ(Sounding(0, 69), 0) << "the pedal is up";
  EXPECT_NEAR(bent / Hz(v), std::exp2(2.0 / 12), 0.01) << "the bend is centred";
  // expression back at 127: what is left is velocity 100 and the default volume 100,
  // 8.3 dB, less the FM curve's 18 dB lift, off the piano's own attenuation
  EXPECT_EQ(opl.regs[std::size_t(0x40 + kCarrier[v])] & 0x3F, std::max(0, PianoLevel() - 13));
}

TEST_F(OplFm, SustainPedalHoldsReleasedNotes) {
  Control(0, 64, 127);
  On(0, 60);
  Off(0, 60);
  EXPECT_EQ(Sounding(0, 60), 1);
  Control(0, 64, 0);
  EXPECT_EQ(Sounding(0, 60), 0);
}

TEST_F(OplFm, ChannelModeMessagesEndNotes) {
  // All Notes Off lets the notes ring out; All Sound Off mutes them at once.
  struct Case {
    int controller;
    bool muted;
  } cases[] = {{123, false}, {120, true}};
  for (const Case& c : cases) {
    On(2, 60);
    On(3, 67);
    int v = 0;
    while (g_opl_voice[v].channel != 2 || !g_opl_voice[v].keyed) ++v;
    Control(2, c.controller, 0);
    EXPECT_EQ(Sounding(2, 60), 0) << "controller " << c.controller;
    EXPECT_EQ(Sounding(3, 67), 1) << "other channels play on";
    EXPECT_EQ((opl.regs[std::size_t(0x40 + kCarrier[v])] & 0x3F) == 0x3F, c.muted) << "controller " << c.controller;
    Off(3, 67);
  }
}

TEST_F(OplFm, PitchFollowsNoteAndBend) {
  // The piano's carrier runs at half the frequency its f-number gives (multiplier 0).
  struct Case {
    int note, bend;
    double sounds;  // the MIDI note number it must sound at
  } cases[] = {
      {69, 8192, 69.0},   // A 440
      {69, 16383, 71.0},  // bent up two semitones
      {69, 0, 67.0},      // and down
      {21, 8192, 21.0},   // lowest piano key
      {96, 8192, 96.0},
      {108, 8192, 96.0},  // beyond the chip's range: an octave lower
  };
  for (const Case& c : cases) {
    midi::OplMessage(0xE0, std::uint8_t(c.bend & 0x7F), std::uint8_t(c.bend >> 7));
    On(0, c.note);
    int v = 0;
    for (int i = 0; i < kOplVoices; ++i)
      if (g_opl_voice[i].keyed && g_opl_voice[i].age > g_opl_voice[v].age) v = i;
    double want = 440.0 * std::exp2((c.sounds - 69.0) / 12.0);
    EXPECT_NEAR(Hz(v) / 2 / want, 1.0, 0.01) << "note " << c.note << " bend " << c.bend;
    Off(0, c.note);
  }
}

TEST_F(OplFm, LoudnessFollowsVelocityVolumeAndExpression) {
  // The carrier's level in 0.75 dB steps: the piano's own attenuation, less 24 steps
  // (the General MIDI curve's 18 dB lift), plus the curve's figure for the note, and
  // never louder than the chip's full level.
  struct Case {
    int velocity, volume, expression, curve_steps;
  } cases[] = {
      {127, 127, 127, 0}, {110, 127, 127, 3},  {64, 127, 127, 16},  {127, 64, 127, 16},
      {127, 127, 64, 16}, {64, 64, 127, 32},   {1, 127, 127, 112},  {127, 0, 127, 200},
  };
  for (const Case& c : cases) {
    Control(0, 7, c.volume);
    Control(0, 11, c.expression);
    On(0, 60, c.velocity);
    int v = 0;
    for (int i = 0; i < kOplVoices; ++i)
      if (g_opl_voice[i].keyed) v = i;
    EXPECT_EQ(opl.regs[std::size_t(0x40 + kCarrier[v])] & 0x3F, std::clamp(PianoLevel() - 24 + c.curve_steps, 0, 63))
        << "velocity " << c.velocity << " volume " << c.volume << " expression " << c.expression;
    Off(0, 60);
  }
}

TEST_F(OplFm, EachInstrumentPlaysAtItsOwnNoteOffsetOrFixedNote) {
  // The f-number's frequency: the key (or a drum's fixed note) moved by the voice's
  // note offset, an octave above the key's pitch as the bank's voices expect.
  struct Case {
    int channel, program, key;
    double note;  // the MIDI note whose pitch the f-number gives
  } cases[] = {
      {0, 0, 69, 81},   // piano: no offset
      {0, 11, 69, 45},  // vibraphone: three octaves down
      {0, 27, 60, 48},  // clean guitar: two
      {9, 0, 36, 40},   // bass drum: its fixed note 28, whatever the key
      {9, 0, 70, 108},  // maracas: fixed note 96
  };
  for (const Case& c : cases) {
    midi::OplReset(0x388);
    midi::OplMessage(std::uint8_t(0xC0 | c.channel), std::uint8_t(c.program), 0);
    On(c.channel, c.key);
    ASSERT_EQ(Sounding(c.channel, c.key), 1);
    int v = 0;
    while (!g_opl_voice[v].keyed) ++v;
    EXPECT_NEAR(12 * std::log2(Hz(v) / 440.0) + 69, c.note, 0.05) << "program " << c.program << " key " << c.key;
  }
}

TEST_F(OplFm, DrumsPlayAtTheirOwnPitchOnChannel10) {
  On(9, 36);       // bass drum
  On(9, 56);       // cowbell, made for this bank
  On(9, 20);       // below the drum map: nothing
  EXPECT_EQ(Sounding(9, 36) + Sounding(9, 56), 2);
  EXPECT_EQ(Sounding(9, 20), 0);
}

TEST_F(OplFm, DoubleVoiceInstrumentsTakeASecondVoiceOnlyWhenFree) {
  midi::OplMessage(0xC0, 3, 0);  // honky-tonk piano: two voices
  On(0, 60);
  EXPECT_EQ(Sounding(0, 60), 2);
  for (int n = 61; n < 69; ++n) On(0, n);
  for (int n = 60; n < 69; ++n) EXPECT_GE(Sounding(0, n), 1) << "second voices give way to new notes";
}

}  // namespace
