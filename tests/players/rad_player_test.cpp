#include "players/rad/rad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/opl2.h"
#include "tests/players/capture_devices.h"
#include "text/asset_file.h"
#include "tools/rad_module.h"

namespace {

constexpr std::uint16_t kTuneSeg = 0x3000;

// The OPL2's ports as a register file that notes every key-on.
struct OplSpy : pc::PortDevice {
  std::array<std::uint8_t, 256> regs{};
  std::uint8_t index = 0;
  std::vector<int> writes;  // register numbers, in order
  // A value time one second in the past keeps the first index write from counting as too early.
  pc::Time index_at = 0, value_at = -pc::kSecond;
  pc::Time shortest_index_wait = pc::kNever, shortest_value_wait = pc::kNever;  // before the next write
  struct KeyOn {
    int channel;
    std::uint16_t fnum;
    int block;
    std::array<std::uint8_t, 2> tl;  // modulator, carrier
    std::uint8_t feedback;
  };
  std::vector<KeyOn> key_ons;

  std::uint8_t in(std::uint16_t, pc::Time) override { return 0; }
  void out(std::uint16_t port, std::uint8_t v, pc::Time now) override {
    if (port == 0x388) {
      // An index write ends the wait after the previous value, and a value write ends the wait
      // after its index. Each minimum is taken before the new time is stored.
      shortest_value_wait = std::min(shortest_value_wait, now - value_at);
      index_at = now;
      index = v;
      return;
    }
    shortest_index_wait = std::min(shortest_index_wait, now - index_at);
    value_at = now;
    // Read before the register is overwritten, so that changing the pitch of a key already down is
    // not counted as another key-on.
    bool was_on = regs[index] & 0x20;
    regs[index] = v;
    writes.push_back(index);
    if (index >= 0xB0 && index <= 0xB8 && (v & 0x20) && !was_on) {
      int ch = index - 0xB0;
      // Operator registers come in groups of three, eight apart: channel 4 gives 1 * 8 + 1 = 9, so
      // its modulator level is at 0x49 and its carrier level at 0x4C.
      int slot = ch / 3 * 8 + ch % 3;
      key_ons.push_back({ch, std::uint16_t(regs[0xA0 + ch] | (v & 3) << 8), (v >> 2) & 7,
                         {regs[0x40 + slot], regs[0x43 + slot]}, regs[0xC0 + ch]});
    }
  }
};

struct RadPlayer : ::testing::Test {
  pc::Machine m;
  pc::Run run{m};
  OplSpy opl;
  RadPlayer() { m.ports.map(0x388, 0x389, &opl, "opl2"); }
  void place(const std::vector<std::uint8_t>& module) {
    // Offsets 0 to 0xFFFE are zeroed first, so nothing of a module placed earlier in the same test
    // is left behind.
    m.mem.fill(pc::FarPtr{kTuneSeg, 0}, 0, 0xFFFF);
    m.mem.write(pc::FarPtr{kTuneSeg, 0}, module.data(), module.size());
  }
};

// Nine instruments that differ in the carrier's level and the feedback, and one note
// per channel, each on a line of its own.
std::string nine_channel_score() {
  std::string s = "speed 1\n";
  for (int i = 1; i <= 9; ++i) {
    char line[120];
    // The carrier's value comes first in each pair: instrument 3 has carrier level 03 and
    // modulator level 23. Feedback sits in bits 1 to 3, so i % 8 keeps it in range and instrument
    // 8 gets 0.
    std::snprintf(line, sizeof line, "instrument %d i%d 21 21 %02X %02X F0 F0 00 00 %02X 00 00\n", i, i, i, 0x20 + i,
                  (i % 8) << 1);
    s += line;
  }
  // Channel ch rests for ch lines before its note, so the key-ons arrive in channel order and can
  // be matched by index.
  for (int ch = 0; ch < 9; ++ch) {
    s += "bar b" + std::to_string(ch) + " ";
    for (int l = 0; l < ch; ++l) s += ". ";
    s += "A-4\n";
    s += "pattern 0 " + std::to_string(ch) + " i" + std::to_string(ch + 1) + " b" + std::to_string(ch) + "\n";
  }
  return s + "order 0\n";
}

TEST_F(RadPlayer, EveryChannelSoundsOnItsOwnChannelOfTheOneChip) {
  place(tools::build_rad_module(nine_channel_score()));
  ASSERT_EQ(rad_init_player(kTuneSeg), 1);
  // At speed 1 a line lasts one tick, so 12 ticks cover the nine lines with notes.
  for (int tick = 0; tick < 12; ++tick) rad_play_tick();
  ASSERT_EQ(opl.key_ons.size(), 9u);
  for (int ch = 0; ch < 9; ++ch) {
    const OplSpy::KeyOn& k = opl.key_ons[std::size_t(ch)];
    SCOPED_TRACE("tune channel " + std::to_string(ch));
    EXPECT_EQ(k.channel, ch);
    // 0x241 is 577, and in block 4 that is 577 * 49716 / 65536 = 437.7 Hz, close to A 440.
    EXPECT_EQ(k.fnum, 0x241);  // A
    EXPECT_EQ(k.block, 4);
    EXPECT_EQ(k.tl[1], ch + 1) << "the carrier's level of instrument " << ch + 1;
    EXPECT_EQ(k.tl[0], 0x21 + ch) << "the modulator's level";
    EXPECT_EQ(k.feedback, ((ch + 1) % 8) << 1);
  }
  for (int reg : opl.writes) EXPECT_LE(reg, 0xF5) << "only OPL2 registers";
}

TEST_F(RadPlayer, OurTuneUsesAllNineChannelsInItsFirstMinute) {
  place(tools::build_rad_module(tools::read_file(TUNE_SCORE)));
  ASSERT_EQ(rad_init_player(kTuneSeg), 1);
  for (int tick = 0; tick < 60 * 53; ++tick) rad_play_tick();
  std::array<int, 9> per_channel{};
  for (const auto& k : opl.key_ons) ++per_channel[std::size_t(k.channel)];
  for (int ch = 0; ch < 9; ++ch) EXPECT_GT(per_channel[std::size_t(ch)], 20) << "channel " << ch;
}

TEST_F(RadPlayer, ABadHeaderIsReportedAndPlaysNothing) {
  struct Case {
    std::size_t at;
    std::uint8_t value;
  } cases[] = {{0, 'X'}, {3, '!'}, {16, 0x21}};
  for (const Case& c : cases) {
    // Rebuilt for each case, so just one byte is wrong at a time.
    auto module = tools::build_rad_module(nine_channel_score());
    module[c.at] = c.value;
    place(module);
    EXPECT_EQ(rad_init_player(kTuneSeg), 0) << "byte " << c.at;
    // Writes made during the failed start are not judged; the ticks after it must make none.
    opl.writes.clear();
    for (int tick = 0; tick < 20; ++tick) rad_play_tick();
    EXPECT_TRUE(opl.writes.empty());
  }
}

TEST_F(RadPlayer, EndingClearsEveryVoiceRegisterAndCutsEachEnvelope) {
  place(tools::build_rad_module(nine_channel_score()));
  rad_init_player(kTuneSeg);
  for (int tick = 0; tick < 12; ++tick) rad_play_tick();
  opl.writes.clear();
  rad_end_player();
  std::vector<int> expect;
  for (int reg = 0x20; reg <= 0xF5; ++reg) expect.push_back(reg);
  // Comparing the whole list requires each of the 214 registers to be written once, in rising
  // order. The levels at 0x40 thus drop before the keys go up at 0xB0.
  EXPECT_EQ(opl.writes, expect);
  // levels at their lowest and releases at their fastest; everything else 0, keys off
  for (int reg = 0x20; reg <= 0xF5; ++reg) {
    // 0x3F is 63 steps of 0.75 dB, about 47 dB down. 0x0F puts the fastest release, 15, in the low
    // four bits.
    int want = reg >= 0x40 && reg <= 0x55 ? 0x3F : reg >= 0x80 && reg <= 0x95 ? 0x0F : 0;
    EXPECT_EQ(opl.regs[std::size_t(reg)], want) << std::hex << reg;
  }
}

TEST_F(RadPlayer, EveryWriteGivesTheChipItsSettleTimes) {
  place(tools::build_rad_module(tools::read_file(TUNE_SCORE)));
  ASSERT_EQ(rad_init_player(kTuneSeg), 1);
  pc::Time start = m.now();
  std::uint64_t accesses = m.port_accesses, writes = opl.writes.size();
  // The dword at 0040:006C goes up by one at each timer interrupt, so its rise gives the number of
  // end-of-interrupt writes to take off the port count.
  std::uint32_t bios_ticks = m.mem.d(0x40, 0x6C);
  for (int tick = 0; tick < 10 * 53; ++tick) rad_play_tick();
  rad_end_player();
  // The spy has listened since the fixture was built, so these minimums cover the writes made at
  // the start as well as those of the ticks and the ending.
  EXPECT_GE(opl.shortest_index_wait, pc::Opl2::kIndexSettle);
  EXPECT_GE(opl.shortest_value_wait, pc::Opl2::kValueSettle);
  // two writes and 41 status reads a register, besides the BIOS clock's end-of-interrupt
  // writes, a bus cycle each
  std::uint64_t eois = m.mem.d(0x40, 0x6C) - bios_ticks;
  EXPECT_EQ(m.port_accesses - accesses - eois, 43 * (opl.writes.size() - writes));
  // Time may pass through port accesses alone, here with the end-of-interrupt writes included: the
  // status reads are what make up the settle times.
  EXPECT_EQ(m.now() - start, pc::Time(m.port_accesses - accesses) * m.port_cost);
}

// One run on a machine of its own: `idle` ticks before the player is started, then
// `ticks` ticks of the tune; the writes with their times.
std::vector<std::tuple<pc::Time, int, int>> writes_of_a_run(const std::vector<std::uint8_t>& module, int idle,
                                                            int ticks) {
  pc::Machine m;
  pc::Run run{m};
  capture::Opl opl;
  m.ports.map(0x388, 0x389, &opl, "opl2");
  m.mem.write(pc::FarPtr{kTuneSeg, 0}, module.data(), module.size());
  for (int tick = 0; tick < idle; ++tick) rad_play_tick();
  EXPECT_TRUE(opl.writes.empty()) << "a player not yet started plays nothing";
  EXPECT_EQ(rad_init_player(kTuneSeg), 1);
  for (int tick = 0; tick < ticks; ++tick) rad_play_tick();
  std::vector<std::tuple<pc::Time, int, int>> out;
  for (const auto& w : opl.writes) out.emplace_back(w.time, w.reg, w.value);
  return out;
}

// The player's state goes with the run: after a run that left the tune half played,
// the next run's player plays nothing until it is started, and then as the first did.
TEST(RadPlayerRuns, EachRunStartsThePlayerAfresh) {
  std::vector<std::uint8_t> module = tools::build_rad_module(tools::read_file(TUNE_SCORE));
  auto first = writes_of_a_run(module, 0, 400);
  writes_of_a_run(module, 0, 250);
  auto again = writes_of_a_run(module, 30, 400);
  EXPECT_EQ(again, first);
  EXPECT_GT(first.size(), 1000u);
}

// The tune is read where it lies, checked once: whatever the program writes over it
// afterwards is played without a read outside the segment or the player's own tables
// (the sanitizer build watches). 0Fh everywhere is a line of cells for channel 15 that
// never ends.
TEST_F(RadPlayer, ATuneOverwrittenWhilePlayingIsPlayedSafely) {
  for (bool noise : {false, true}) {
    place(tools::build_rad_module(tools::read_file(TUNE_SCORE)));
    ASSERT_EQ(rad_init_player(kTuneSeg), 1);
    for (int tick = 0; tick < 100; ++tick) rad_play_tick();
    std::uint32_t state = 12345;
    for (std::uint32_t off = 0; off < 0x10000; ++off) {
      state = state * 1103515245 + 12345;
      m.mem.b(kTuneSeg, std::uint16_t(off)) = noise ? std::uint8_t(state >> 16) : 0x0F;
    }
    opl.writes.clear();
    for (int tick = 0; tick < 2000; ++tick) rad_play_tick();
    for (int reg : opl.writes) EXPECT_LE(reg, 0xF5);
  }
}

TEST(RadPlayerSound, EachChannelIsHeardInItsTurn) {
  // channel c sounds from line 7c + 1 and is keyed off on line 7c + 4
  std::string score = "speed 3\ninstrument 1 tone 21 21 00 10 F0 F0 0F 0F 00 00 00\n";
  for (int ch = 0; ch < 9; ++ch) {
    score += "bar b" + std::to_string(ch) + " [ . ]*" + std::to_string(7 * ch + 1) + " A-4 . . off\n";
    score += "pattern 0 " + std::to_string(ch) + " tone b" + std::to_string(ch) + "\n";
  }
  score += "order 0\n";
  std::vector<std::uint8_t> module = tools::build_rad_module(score);
  pc::Machine m;
  pc::Run run{m};
  pc::Audio& audio = pc::install_sound(m);
  std::vector<std::int16_t> left;
  // Samples come as left and right pairs, n pairs a call, so index 2 * i picks the left one.
  audio.on_samples = [&](const std::int16_t* lr, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) left.push_back(lr[2 * i]);
  };
  m.mem.write(pc::FarPtr{kTuneSeg, 0}, module.data(), module.size());
  ASSERT_EQ(rad_init_player(kTuneSeg), 1);
  constexpr int kTicksPerLine = 3;
  for (int tick = 0; tick < kTicksPerLine * 7 * 9; ++tick) {
    rad_play_tick();
    // This wait comes on top of the time the port writes take, so lines fall slightly later than
    // their nominal places; the lines measured below leave room for that.
    m.wait(pc::kSecond / 50);
  }
  audio.flush();
  auto loudness = [&](int line) {  // the sound through one line, its mean taken away
    std::size_t a = std::size_t(line * kTicksPerLine * 48000 / 50), b = a + kTicksPerLine * 48000 / 50;
    double mean = 0, sum = 0;
    for (std::size_t i = a; i < b; ++i) mean += left[i];
    mean /= double(b - a);
    for (std::size_t i = a; i < b; ++i) sum += (left[i] - mean) * (left[i] - mean);
    return std::sqrt(sum / double(b - a));
  };
  ASSERT_GE(left.size(), std::size_t(63 * kTicksPerLine * 48000 / 50));
  for (int ch = 0; ch < 9; ++ch) {
    EXPECT_GT(loudness(7 * ch + 2), 300.0) << "channel " << ch << " while its note sounds";
    EXPECT_LT(loudness(7 * ch + 6), 30.0) << "channel " << ch << " after its key off";
  }
}

}  // namespace
