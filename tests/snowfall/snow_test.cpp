// The snowfall on a PC of its own: pixels, the landing rule, the moves and the frame loop.
#include <algorithm>
#include <vector>

#include "players/midi/midi.h"
#include "runtime/delay.h"
#include "runtime/random.h"
#include "snowfall/scroller.h"
#include "snowfall/snow.h"
#include "tests/snowfall/scene_machine.h"

namespace {


// The scene machine in mode 13h with the scene's own state reset. Flakes and MusicOn are globals
// that outlive a test, while the machine is new for each one.
class SnowTest : public SceneMachine {
 protected:
  void SetUp() override {
    SetMode(0x13);
    std::fill(std::begin(Flakes), std::end(Flakes), Flake{});
    MusicOn = 0;
    SetCommandTail("");
  }
  // Every flake but the first waits far from the pixels a case looks at.
  void ParkAllBut(int keep) {
    // Flakes are numbered from 1, so keep = 1 leaves Flakes[0] alone. Old and new position are the
    // same.
    for (int n = keep + 1; n <= kFlakes; ++n) Flakes[n - 1] = Flake{20, 300, 20, 300};
  }
};

TEST_F(SnowTest, PixelsAreAddressedRowFirstIn16Bits) {
  struct Case {
    std::int16_t row, col;
    std::uint16_t offset;
  };
  const Case kCases[] = {
      {0, 0, 0},          {150, 100, 48100},  {199, 319, 63999},
      {10, 320, 3520},    // past the right edge: the next row's first pixel
      {10, -1, 3199},     // before the left edge: the previous row's last
      {200, 5, 64005},    // below the picture, still video memory
      {204, 256, 0},      // wraps at 64 KiB
      {-1, 0, 65216},
  };
  for (const Case& c : kCases) {
    // The offset is row * 320 + col cut to 16 bits: 204 * 320 + 256 = 65536 becomes 0, and row -1
    // gives 65216.
    PutPixel(c.row, c.col, 77);
    EXPECT_EQ(m.mem.b(0xA000, c.offset), 77) << c.row << ", " << c.col;
    EXPECT_TRUE(IsBlocked(c.row, c.col));
    // The first case and the one that wraps share offset 0; a 77 left there would let the later
    // one pass without a write.
    m.mem.b(0xA000, c.offset) = 0;
  }
}

TEST_F(SnowTest, OnlyTheBackgroundAndFallingFlakesAreOpen) {
  const std::pair<std::uint8_t, bool> kCases[] = {{0, false}, {30, false}, {4, true}, {15, true}, {1, true}, {255, true}};
  for (auto [colour, blocked] : kCases) {
    Pixel(60, 60) = colour;
    EXPECT_EQ(IsBlocked(60, 60), blocked) << int(colour);
  }
}

TEST_F(SnowTest, FlakesLandOrAreDrawnByTheDecisionTable) {
  struct Case {
    const char* what;
    std::int16_t row;
    std::uint8_t under;  // the pixel at the flake's position
    bool lands;
  };
  const Case kCases[] = {
      {"on the bottom row, whatever is there", 200, 0, true},
      {"on the bottom row on snow", 200, 15, true},
      {"in open air", 120, 0, false},
      {"through another flake", 120, 30, false},
      {"on a grain", 120, 15, true},
      {"on the ledge", 150, 4, true},
      {"under the ledge, having fallen through it", 151, 0, false},
      {"on a grain under the ledge: its own grain goes onto the ledge", 151, 15, true},
      {"below the picture on the background", 201, 0, true},
      {"below the picture on something solid", 201, 15, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Clears what the last case drew, so the ledge and the pixels below have to be set after it.
    SetMode(0x13);
    for (std::int16_t col = 100; col <= 200; ++col) PutPixel(150, col, 4);
    // The old position is two rows up and one column left, so the flake, its old pixel and the
    // grain are three different pixels. Landing on row 200 leaves the grain at 199, 149.
    Flakes[0] = Flake{c.row, 150, std::int16_t(c.row - 2), 149};
    ParkAllBut(1);
    Pixel(c.row, 150) = c.under;
    // Set to the flake colour, so the checks can tell an erased pixel from one left alone.
    Pixel(c.row - 2, 149) = 30;
    DrawFlakes();
    const Flake& f = Flakes[0];
    if (c.lands) {
      EXPECT_EQ(Pixel(c.row - 1, 149), 15) << "the grain, above the flake in its old column";
      EXPECT_EQ(Pixel(c.row - 2, 149), 30) << "the old pixel is not erased";
      // A landed flake starts again on row 2 in a new column; its old position keeps its values.
      EXPECT_EQ(f.Row, 2);
      EXPECT_TRUE(f.Col >= 1 && f.Col <= 320) << f.Col;
      EXPECT_EQ(f.OldRow, c.row - 2);
      EXPECT_EQ(f.OldCol, 149);
    } else {
      EXPECT_EQ(Pixel(c.row, 150), 30) << "the flake";
      EXPECT_EQ(Pixel(c.row - 2, 149), 0) << "its old pixel erased";
      EXPECT_EQ(f.Row, c.row);
      EXPECT_EQ(Pixel(150, 150), 4) << "the ledge";
    }
  }
}

TEST_F(SnowTest, FirstFrameErasesTheOriginAndGrainsGoToColumnZero) {
  // Old positions of 0 are what InitFlakes leaves. The flakes can share one pixel because their
  // colour, 30, counts as open.
  for (Flake& f : Flakes) f = Flake{50, 60, 0, 0};
  Flakes[1] = Flake{200, 77, 0, 0};
  Pixel(0, 0) = 9;
  DrawFlakes();
  EXPECT_EQ(Pixel(0, 0), 0);
  EXPECT_EQ(Pixel(50, 60), 30);
  EXPECT_EQ(Pixel(199, 0), 15) << "a flake starting on row 200";
}

// The generator as DOS's time of day seeds it.
std::uint32_t SeedFromClock() {
  pc::Regs r;
  r.ax = 0x2C00;
  pc::int86(0x21, r);
  // The same layout that Randomize gives RandSeed.
  return std::uint32_t(r.dx) << 16 | r.cx;
}

// Repeats the runtime's generator, so the expected moves can be worked out without touching
// RandSeed. The seed wraps at 32 bits, the product needs 64, and the result is 0 to n - 1: seed 3
// becomes 404327440, which for n = 1000 gives 94.
std::uint16_t Draw(std::uint32_t& seed, std::uint16_t n) {
  seed = seed * 134775813u + 1u;
  return std::uint16_t((std::uint64_t(seed) * n) >> 32);
}

TEST_F(SnowTest, MovesAreSeededFromTheClockEachTime) {
  m.wait(3 * pc::kSecond + 470 * pc::kMillisecond);
  for (int n = 1; n <= kFlakes; ++n) Flakes[n - 1] = Flake{std::int16_t(n % 190), std::int16_t(n), 0, 0};
  Flakes[0].Col = 320;  // drifting right it runs into the next row
  std::vector<Flake> before(std::begin(Flakes), std::end(Flakes));
  // No time may pass between this and MoveFlakes: another hundredth on the clock would give
  // another seed.
  std::uint32_t seed = SeedFromClock();
  // A seed that would give other moves if MoveFlakes did not reseed.
  RandSeed = 12345;
  MoveFlakes();
  for (int n = 1; n <= kFlakes; ++n) {
    const Flake& b = before[std::size_t(n - 1)];
    // Two draws a flake: first the fall of 1 or 2 rows, then the index into DriftTable. The flakes
    // share one sequence, so an added or swapped draw upsets those after it.
    std::int16_t row = std::int16_t(b.Row + Draw(seed, 2) + 1);
    std::int16_t col = std::int16_t(b.Col + DriftTable[Draw(seed, 10)]);
    const Flake& f = Flakes[n - 1];
    ASSERT_EQ(f.Row, row) << "flake " << n;
    ASSERT_EQ(f.Col, col) << "flake " << n;
    ASSERT_EQ(f.OldRow, b.Row) << "flake " << n;
    ASSERT_EQ(f.OldCol, b.Col) << "flake " << n;
  }
}

TEST_F(SnowTest, FlakesStartAnywhereOnTheScreen) {
  InitFlakes();
  for (const Flake& f : Flakes) {
    EXPECT_TRUE(f.Row >= 1 && f.Row <= 200) << f.Row;
    EXPECT_TRUE(f.Col >= 1 && f.Col <= 320) << f.Col;
    EXPECT_EQ(f.OldRow, 0);
    EXPECT_EQ(f.OldCol, 0);
  }
}

TEST_F(SnowTest, FramesWaitByTheArgumentAndTheLoopEndsOnEscOrTheSong) {
  struct Key {
    int at_ms, hold_ms;
  };
  struct Case {
    const char* tail;
    bool music_on;
    std::vector<Key> esc;
    int ms;  // how long the scene runs
  };
  // Esc counts only if it is down at the end test, once a frame: every 100 ms, or 1000 ms with an
  // argument. The tap from 230 to 240 falls between the tests at 200 and 300, so the press at 1050
  // ends the scene at 1100.
  const Case kCases[] = {
      {"", false, {{0, 300}}, 100},
      {" -nosound", false, {{0, 1500}}, 1000},
      {" -gm", false, {{0, 1500}}, 1000},
      {" anything", false, {{0, 1500}}, 1000},
      {"", true, {}, 100},                         // music on, no song: one frame
      {"", false, {{550, 300}}, 600},              // seen at the first end test after the press
      {"", false, {{230, 10}, {1050, 300}}, 1100},  // released before the test: missed
  };
  CalibrateDelay();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tail);
    SetMode(0x13);
    SetCommandTail(c.tail);
    MusicOn = c.music_on;
    pc::Time start = m.now();
    for (const Key& k : c.esc) KeyAt(start + k.at_ms * pc::kMillisecond, "Esc", k.hold_ms * pc::kMillisecond);
    RunSnowfall();
    double ms = double(m.now() - start) / double(pc::kMillisecond);
    // The tolerance is less than a frame: 1100 ms allows 55, so ending one frame early or late
    // fails.
    EXPECT_NEAR(ms, c.ms, c.ms * 0.05);
    // Any colour will do, since a grain can replace the ledge's own.
    for (int col = 100; col <= 200; ++col) ASSERT_NE(Pixel(150, col), 0) << "the ledge, column " << col;
    // Esc can be held for 1500 ms in a scene that ends after 1000; still down, it could end the
    // next case early.
    m.wait(2 * pc::kSecond);  // the keys are up
  }
}

}  // namespace
