// The sparkle scroller on a PC of its own: wave table, font pointer, key test, and the
// band of dots step by step.
#include <cstring>
#include <vector>

#include "pc/bios_video.h"
#include "players/midi/midi.h"
#include "runtime/random.h"
#include "snowfall/scroller.h"
#include "tests/players/smf_bytes.h"
#include "tests/snowfall/scene_machine.h"

namespace {


class ScrollerTest : public SceneMachine {
 protected:
  void SetUp() override {
    MakeWaveTable();
    GetFontPointer();
    SetMode(0x13);
  }

  // Runs the scroller; the number of steps it made (one per retrace).
  int Run() {
    std::int64_t before = RetracesBy(m.now());
    RunScroller();
    return int(RetracesBy(m.now()) - before);
  }
  // The dot of column slot c, glyph row r, where a table of 70s puts it.
  std::uint8_t Dot(int c, int r) { return Pixel(70 + 2 * r, 2 * c); }
  // Whether the BIOS's 8x8 glyph of `ch` has column j of row r set.
  bool Lit(char ch, int j, int r) {
    return (pc::peekb(pc::kRomFont8x8.seg, std::uint16_t(pc::kRomFont8x8.off + std::uint8_t(ch) * 8 + r)) << j) & 0x80;
  }
  // Slots [first, first + 8 * text.size()) show `text`'s glyph columns lit or unlit.
  void ExpectText(int first, const char* text) {
    for (std::size_t k = 0; k < std::strlen(text); ++k)
      for (int j = 0; j < 8; ++j)
        for (int r = 0; r < 8; ++r)
          EXPECT_EQ(Dot(first + int(k) * 8 + j, r) != 0, Lit(text[k], j, r))
              << "'" << text[k] << "' column " << j << " row " << r;
  }
};

// The wave is flat: whatever the phase, every dot of the band lands on its own row
// (70, 72, ... 84) and on an even column, and nothing is drawn anywhere else (but the
// first step's erase of offset 0, where every dot starts).
TEST_F(ScrollerTest, EveryDotStaysOnItsRowOfTheFlatBand) {
  for (unsigned off = 0; off < 0x10000; ++off) m.mem.b(0xA000, std::uint16_t(off)) = 0x55;
  std::int64_t first = RetracesBy(m.now()) + 1;
  KeyAt(RetraceStart(first + 5 * 8 + 2) - pc::kMillisecond, "Space");
  EXPECT_EQ(Run(), 6 * 8);
  int drawn = 0;
  for (int row = 0; row < 200; ++row)
    for (int col = 0; col < 320; ++col) {
      if (Pixel(row, col) == 0x55 || (row == 0 && col == 0)) continue;
      ++drawn;
      ASSERT_TRUE(row >= 70 && row <= 84 && row % 2 == 0 && col % 2 == 0) << "row " << row << " column " << col;
    }
  EXPECT_GT(drawn, 0);
}

TEST_F(ScrollerTest, KeyWaitingLeavesTheKeyInTheBuffer) {
  EXPECT_FALSE(KeyWaiting());
  KeyAt(m.now(), "Space");
  m.wait(10 * pc::kMillisecond);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting()) << "the key was not taken";
}

TEST_F(ScrollerTest, FirstCharacterDrawsHFromTheStartUpSeed) {
  for (unsigned off = 0; off < 0x10000; ++off) m.mem.b(0xA000, std::uint16_t(off)) = 0x55;
  KeyAt(m.now(), "Space");
  EXPECT_EQ(Run(), 8) << "one character, then the waiting key ends the scene";
  EXPECT_EQ(Pixel(0, 0), 0) << "the first step erased offset 0";
  // the dots' colours: one draw of the generator per lit pixel, column by column, top row first
  std::uint32_t seed = 0;
  for (int j = 0; j < 8; ++j)
    for (int r = 0; r < 8; ++r) {
      std::uint8_t want = 0;
      if (Lit('H', j, r)) {
        seed = seed * 134775813u + 1u;
        want = std::uint8_t(SparkleColours[(std::uint64_t(seed) * 4) >> 32]);
      }
      EXPECT_EQ(Dot(150 + j, r), want) << "column " << j << " row " << r;
    }
  EXPECT_EQ(RandSeed, seed) << "no draws for unlit pixels";
  for (int c = 0; c < 150; ++c)
    for (int r = 0; r < 8; ++r) ASSERT_EQ(Dot(c, r), 0) << "empty slot " << c << " drawn black";
  EXPECT_EQ(Pixel(71, 3), 0x55) << "between the dots nothing is drawn";
  EXPECT_EQ(Pixel(85, 314), 0x55);
  EXPECT_TRUE(KeyWaiting()) << "the key stays in the buffer";
}

TEST_F(ScrollerTest, EndsAfterTheCharacterInWhichTheEndCame) {
  struct Case {
    const char* what;
    int key_step;       // a key arrives just before this step draws, 0 for none
    bool music_on;
    int song_ms;        // a song of this length plays, 0 for none
    int steps;
  };
  const Case kCases[] = {
      {"a key in the third character's fourth step", 20, false, 0, 24},
      {"a key just before the first character's last step", 8, false, 0, 8},
      {"a key just after the first character's end test", 9, false, 0, 16},
      {"music on but no song playing", 0, true, 0, 8},
      {"the song ends in the second character", 0, true, 200, 16},
      {"a song without music on is not waited for", 20, false, 200, 24},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> song;
    if (c.song_ms) {
      // 96 ticks a quarter at 120 a minute: a tick is 5.2 ms
      std::uint8_t ticks = std::uint8_t(c.song_ms * 96 / 500);
      song = smf_bytes::Song(0, 96, {{0x00, 0x90, 60, 64, ticks, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}});
      m.mem.write(pc::FarPtr{0x3000, 0}, song.data(), song.size());
      MidiSetDevice(0x388, 0);
      MidiInstall(0);
      MidiPlaySong(pc::FarPtr{0x3000, 0});
    }
    MusicOn = c.music_on;
    std::int64_t first = RetracesBy(m.now()) + 1;
    if (c.key_step) KeyAt(RetraceStart(first + c.key_step - 1) - pc::kMillisecond, "Space");
    EXPECT_EQ(Run(), c.steps);
    MidiShutdown();
    while (KeyWaiting()) {
      pc::Regs r;
      pc::int86(0x16, r);  // take it, for the next case
    }
  }
}

TEST_F(ScrollerTest, TextRepeatsAfter164Characters) {
  std::int64_t first = RetracesBy(m.now()) + 1;
  KeyAt(RetraceStart(first + 164 * 8 + 3) - pc::kMillisecond, "Space");  // in the 165th character
  EXPECT_EQ(Run(), 165 * 8);
  ExpectText(158 - 4 * 8, ")  H");
}

}  // namespace
