/*
 * Checks the drawing routines, palette calls, font selection and key wait by what they leave in an
 * emulated PC. Drawing goes to a 320 x 200 frame of one byte a pixel in the machine's memory, not
 * to a screen, and the tests read it back through at and lit. The frame keeps what was drawn, so a
 * new picture starts from clear_frame or a full overwrite. Tests that need the palette, the ROM
 * fonts or the keyboard install that hardware before their first call.
 */
#include "wavetext/graphics.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/core/key_script.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/vga.h"

namespace {

constexpr std::uint16_t kFrame = 0x5000;
constexpr std::uint16_t kFontSeg = 0x7000;

struct Graphics : ::testing::Test {
  pc::Machine m;
  pc::Run run{m};
  std::uint8_t& at(int x, int y) { return m.mem.b(kFrame, std::uint16_t(y * 320 + x)); }
  // the pixels of the frame that are not 0, as (x, y, value)
  std::vector<std::array<int, 3>> lit() {
    std::vector<std::array<int, 3>> out;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (at(x, y)) out.push_back({x, y, at(x, y)});
    return out;
  }
  // a one-glyph font of `height` rows at kFontSeg, glyph 'A' with the given rows
  void font(std::uint16_t height, std::vector<std::uint8_t> rows) {
    // A glyph starts at its code times the height, so 'A' of a two-row font is at offset 130. Rows
    // not given keep what the memory held.
    for (std::size_t i = 0; i < rows.size(); ++i) m.mem.b(kFontSeg, std::uint16_t('A' * height + i)) = rows[i];
    set_font(kFontSeg, 0, height);
  }
};

TEST_F(Graphics, PixelsOutsideTheFrameAreDropped) {
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{319, 199, true}, {0, 0, true}, {320, 0, false}, {0, 200, false}, {-1, 5, false}, {5, -1, false}};
  for (const Case& c : cases) {
    clear_frame(kFrame, 0);
    // The 1536 bytes between the frame and the end of its segment serve as a guard: row 200, taken
    // unchecked, would land on offset 64000.
    m.mem.fill(pc::FarPtr{kFrame, 64000}, 0, 1536);
    put_pixel(std::uint16_t(c.x), std::uint16_t(c.y), 7, kFrame);
    auto l = lit();
    EXPECT_EQ(l.size(), c.inside ? 1u : 0u) << c.x << "," << c.y;
    for (std::uint16_t o = 64000; o != 0; ++o) ASSERT_EQ(m.mem.b(kFrame, o), 0) << "offset " << o;
    // With a 9 wherever an unchecked read would land, a 0 from get_pixel has to come from its
    // range check: x 320 in row 0 would read offset 320.
    m.mem.fill(pc::FarPtr{kFrame, 0}, 9, 65535);
    EXPECT_EQ(get_pixel(std::uint16_t(c.x), std::uint16_t(c.y), kFrame), c.inside ? 9 : 0);
  }
  clear_frame(kFrame, 0);
  put_pixel(319, 199, 5, kFrame);
  EXPECT_EQ(m.mem.b(kFrame, 63999), 5);
}

// The direction matters: between the same two ends, x 3 lies in row 0 when drawn from the left and
// in row 1 when drawn from the right. The lists follow lit's order, not the drawing's.
TEST_F(Graphics, LinesWalkRowsWithAnErrorTerm) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::array<int, 3>> pixels;  // in row order, colour 1
  } cases[] = {
      {5, 5, 5, 5, {{5, 5, 1}}},
      {0, 0, 9, 2, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 1, 1}, {5, 1, 1}, {6, 1, 1}, {7, 2, 1}, {8, 2, 1}, {9, 2, 1}}},
      {9, 2, 0, 0, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1}, {6, 2, 1}, {7, 2, 1}, {8, 2, 1}, {9, 2, 1}}},
      {0, 0, 2, 9, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {2, 6, 1}, {2, 7, 1}, {2, 8, 1}, {2, 9, 1}}},
  };
  for (const Case& c : cases) {
    clear_frame(kFrame, 0);
    draw_line(std::int16_t(c.x1), std::int16_t(c.y1), std::int16_t(c.x2), std::int16_t(c.y2), 1, kFrame);
    EXPECT_EQ(lit(), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
  clear_frame(kFrame, 0);
  draw_line(0, 0, 319, 0, 3, kFrame);
  auto l = lit();
  ASSERT_EQ(l.size(), 320u);
  for (int x = 0; x < 320; ++x) EXPECT_EQ(l[std::size_t(x)], (std::array<int, 3>{x, 0, 3}));
}

// The pass overwrites the frame as it reads it, so left and up are new values, right and down old
// ones. (160, 99) is 100 / 4 = 25 and (160, 100) is (25 + 0 + 25 + 0) / 4 = 12; a pixel's own old
// value does not count.
TEST_F(Graphics, BlurOfOneDotFavoursUpAndLeft) {
  clear_frame(kFrame, 0);
  at(160, 100) = 100;
  blur_frame(kFrame);
  std::vector<std::array<int, 3>> expect = {{160, 99, 25}, {161, 99, 6}, {159, 100, 25}, {160, 100, 12}, {161, 100, 4}};
  for (const auto& e : expect) EXPECT_EQ(at(e[0], e[1]), e[2]) << e[0] << "," << e[1];
  // below it the new values run on: (left 6 + right 0 + up 12 + down 0) / 4
  EXPECT_EQ(at(160, 101), 4);
}

TEST_F(Graphics, BlurKeepsAFlatFrameAndItsEdgeRows) {
  clear_frame(kFrame, 77);
  blur_frame(kFrame);
  EXPECT_EQ(lit().size(), 64000u);
  for (auto p : lit()) ASSERT_EQ(p[2], 77);
  // rows 0 and 199 and row 198 from column 1 are read, never written
  clear_frame(kFrame, 0);
  for (int x = 0; x < 320; ++x) at(x, 0) = at(x, 199) = at(x, 198) = 200;
  blur_frame(kFrame);
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(at(x, 0), 200);
    EXPECT_EQ(at(x, 199), 200);
    if (x > 0) {
      EXPECT_EQ(at(x, 198), 200);
    }
  }
  EXPECT_LT(at(0, 198), 200) << "row 198, column 0 is the last offset the pass writes";
}

// One pixel after the other over noise, as the pass is written down: every byte the
// same, the four-at-once steps and the pixel left over after them.
TEST_F(Graphics, BlurIsTheOnePassInOrder) {
  std::vector<std::uint8_t> want(64000);
  std::uint32_t seed = 2024;
  for (auto& b : want) b = std::uint8_t((seed = seed * 1103515245u + 12345u) >> 23);
  for (int o = 0; o < 64000; ++o) at(o % 320, o / 320) = want[std::size_t(o)];
  blur_frame(kFrame);
  // The last pixel of row 0 is the left neighbour of the first one written, and the running value
  // crosses later row ends the same way. Offsets 320 to 63360 are 63041 pixels, 15760 fours and
  // one over.
  unsigned left = want[319];
  for (std::size_t o = 320; o <= 63360; ++o) want[o] = std::uint8_t(left = (left + want[o + 1] + want[o - 320] + want[o + 320]) >> 2);
  int wrong = 0;
  for (int o = 0; o < 64000; ++o) wrong += at(o % 320, o / 320) != want[std::size_t(o)];
  EXPECT_EQ(wrong, 0);
}

// x and y are scaled by 200 / (200 + z) and moved to the centre (160, 100). At z 200, x 3 becomes
// 1.5, rounds to 2 and gives 162; x 5 becomes 2.5 and gives 162 too. Nothing is clipped: x -640 at
// z 399 gives -54.
TEST_F(Graphics, ProjectionRoundsHalvesToEven) {
  struct Case {
    int x, y, z, px, py;
  } cases[] = {{0, 0, 0, 160, 100},   {100, 100, 200, 210, 150}, {1, 1, 200, 160, 100}, {3, 3, 200, 162, 102},
               {5, 5, 200, 162, 102}, {-1, -1, 200, 160, 100},   {-3, -3, 200, 158, 98}, {10, 10, -100, 180, 120},
               {-640, 100, 399, -54, 133}};
  for (const Case& c : cases) {
    auto x = std::int16_t(c.x), y = std::int16_t(c.y), z = std::int16_t(c.z);
    project_point(&x, &y, &z);
    EXPECT_EQ(x, c.px) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(y, c.py) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(z, c.z);
  }
}

TEST_F(Graphics, RenderersDrawNothingForAnEmptyString) {
  font(16, {0xFF});
  clear_frame(kFrame, 0);
  draw_text(10, 10, 1, "", kFrame);
  draw_text_scaled(10, 10, 1, 2, 2, "", kFrame);
  draw_text_blocks(10, 10, 1, 2, 2, "", kFrame);
  draw_text_projected(10, 10, 0, 1, 2, 2, "", kFrame);
  EXPECT_TRUE(lit().empty());
}

TEST_F(Graphics, RenderersPlaceEachDotByTheirRule) {
  // a row of all eight bits shows seven columns; the pen moves eight per character
  font(2, {0xFF, 0x81});
  std::vector<std::array<int, 3>> plain;
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 7; ++c) plain.push_back({20 + 8 * k + c, 30, 4});
  // Of 0x81 only the leftmost bit shows; its other bit is the eighth column.
  plain.push_back({20, 31, 4});
  plain.push_back({28, 31, 4});
  clear_frame(kFrame, 0);
  draw_text(20, 30, 4, "AA", kFrame);
  EXPECT_EQ(lit(), plain);

  clear_frame(kFrame, 0);
  // This scaling spreads single pixels 3 columns and 2 rows apart without enlarging them.
  draw_text_scaled(20, 30, 4, 3, 2, "A", kFrame);
  std::vector<std::array<int, 3>> scaled;
  for (int c = 0; c < 7; ++c) scaled.push_back({20 + 3 * c, 30, 4});
  scaled.push_back({20, 32, 4});
  EXPECT_EQ(lit(), scaled);

  clear_frame(kFrame, 0);
  draw_text_blocks(20, 30, 4, 3, 2, "A", kFrame);
  EXPECT_EQ(lit().size(), 8u * 6u) << "eight dots, each a 3 x 2 block";
  EXPECT_EQ(at(20 + 18 + 2, 31), 4);
  EXPECT_EQ(at(20 + 21, 30), 0) << "the eighth column never shows";

  // projected at depth 0, scale 1: black at the dot, colour two up and two left
  font(1, {0x80});
  // The background is 9 so that the black dot can be told from it.
  clear_frame(kFrame, 9);
  draw_text_projected(50, 60, 0, 4, 1, 1, "A", kFrame);
  EXPECT_EQ(at(50 + 160, 60 + 100), 0);
  EXPECT_EQ(at(48 + 160, 58 + 100), 4);
}

// The first entry goes black even when the last lies below it, as in 10 to 5, which changes no
// other; 3 to 4 includes both ends. Entries start as 1, 2, 3, so a sum of 6 means untouched.
TEST_F(Graphics, BlackDacAlwaysWritesItsFirstEntry) {
  pc::install_vga(m);
  for (int e = 0; e < 256; ++e) set_dac(std::uint16_t(e), 1, 2, 3);
  black_dac(10, 5);
  for (int e = 0; e < 256; ++e) {
    std::uint16_t r, g, b;
    get_dac(std::uint16_t(e), &r, &g, &b);
    EXPECT_EQ(r + g + b, e == 10 ? 0 : 6) << "entry " << e;
  }
  black_dac(3, 4);
  std::uint16_t r, g, b;
  get_dac(4, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  get_dac(5, &r, &g, &b);
  EXPECT_EQ(r + g + b, 6);
}

TEST_F(Graphics, RomFontsComeWithTheirHeights) {
  pc::install_vga(m);
  struct Case {
    std::uint16_t type, height;
  } cases[] = {{2, 14}, {3, 8}, {6, 16}, {1, 16}, {0, 16}};  // others keep the height
  // The order of the cases counts: types 1 and 0 follow type 6 and are expected to keep its 16.
  for (const Case& c : cases) {
    select_rom_font(c.type);
    EXPECT_EQ(font_height, c.height) << "type " << c.type;
    pc::Regs r;
    // The BIOS itself gives the pointer to compare with: function 0x1130 takes the type in BH and
    // returns the font's address in ES:BP.
    r.ax = 0x1130;
    r.bx = std::uint16_t(c.type << 8);
    m.interrupt(0x10, r);
    EXPECT_EQ(font_data, (pc::FarPtr{r.es, r.bp}));
  }
}

TEST_F(Graphics, WaitKeyWatchesThePortThenTakesOneKey) {
  pc::install_keyboard(m);
  struct Case {
    std::uint16_t scan;
    double returns_at;  // seconds
  } cases[] = {{0, 0.1}, {0x1E, 0.3}};  // any key; then only after A (0x1E)
  for (const Case& c : cases) {
    pc::Time t = m.now();
    host::play_keys(m, host::parse_key_script("0.1:B,0.3:A"), t);
    wait_key(c.scan);
    EXPECT_NEAR(double(m.now() - t) / pc::kSecond, c.returns_at, 0.01) << "scan " << c.scan;
    // The first case returns before A is pressed at 0.3, so the rest of the script has to play out
    // before the buffer is read.
    m.wait(pc::kSecond);
    // the key taken is the first in the buffer (B), whatever the port was watched for
    pc::Regs k;
    m.interrupt(0x16, k);
    EXPECT_EQ(k.ah(), 0x1E) << "A is left in the buffer";
  }
}

}  // namespace
