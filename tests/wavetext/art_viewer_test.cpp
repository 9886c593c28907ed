/*
 * Runs the art viewer on an emulated PC with the real art in memory and checks what the screen
 * shows frame by frame. The fixture hooks the VGA's frame callback, which records the scroll
 * position and the split at the bottom. run_art_viewer returns only once it has seen Esc, so a
 * test schedules its keys, Esc among them, before the call and looks at the frames and globals
 * after it. Position and key table are globals, so the tests with a list of key cases set them
 * again for each case.
 */
#include "wavetext/art_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "host/core/key_script.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/vga.h"

extern const unsigned char art_screen_bin[];
extern const unsigned art_screen_bin_size;

namespace {

constexpr std::uint16_t kArtSeg = 0x4000;
// The high byte 0xE0 marks a grey key; its low byte is the scan code it shares with the keypad
// key.
constexpr std::uint16_t kGreyUp = 0xE048, kGreyDown = 0xE050, kGreyHome = 0xE047, kGreyEnd = 0xE04F;
constexpr std::uint16_t kGreyPgUp = 0xE049, kGreyPgDn = 0xE051;
constexpr std::uint16_t kPadUp = 0x48, kPadDown = 0x50, kPadHome = 0x47, kPadEnd = 0x4F, kPadPgUp = 0x49,
                        kPadPgDn = 0x51, kEsc = 0x01;
constexpr pc::Time kMs = pc::kMillisecond;

// Where a displayed frame shows the art: its top scan line counted in scan lines from
// the art's first row (16 a row), and whether the bottom 19 lines show the blank band.
struct Shown {
  // Negative while the display starts above the art: a start address of 0 gives (0 - 160) / 80 *
  // 16 = -32.
  int top;
  bool band;
};

struct ArtViewer : ::testing::Test {
  pc::Machine m;
  pc::Run bound{m};
  pc::Vga& vga = pc::install_vga(m);
  pc::Keyboard& keys = pc::install_keyboard(m);
  std::vector<Shown> frames;
  pc::Time left = 0;

  ArtViewer() {
    pc::install_dos(m);
    m.mem.write(pc::FarPtr{kArtSeg, 0}, art_screen_bin, art_screen_bin_size);
    status_band = pc::FarPtr{kArtSeg, 0};
    vga.on_frame = [this](std::uint64_t) {
      pc::Vga::LineSources lines = vga.line_sources();
      bool band = true;
      for (int y = 381; y < 400; ++y)
        band = band && lines[std::size_t(y)] == pc::Vga::LineSource{std::uint16_t((y - 381) / 16 * 80), std::uint8_t((y - 381) % 16)};
      // and the picture there is blank
      pc::Frame f = vga.render();
      band = band && std::all_of(f.rgb.begin() + 381 * 720 * 3, f.rgb.end(), [](std::uint8_t v) { return v == 0; });
      // Addresses count character cells, 80 a row, and the art begins at cell 160: address 240
      // with row scan 2 gives 16 + 2 = 18.
      frames.push_back({(lines[0].address - 160) / 80 * 16 + lines[0].row_scan, band});
    };
  }
  void at(pc::Time t, std::function<void()> fn) { m.sched.add(std::move(fn)).at(t); }
  // Presses `code` at `t` for `held`.
  void press(std::uint16_t code, pc::Time t, pc::Time held = 20 * kMs) {
    host::play_keys(m, {{0, code, true}, {held, code, false}}, t);
  }
  void run(pc::Time esc_at) {
    press(kEsc, esc_at);
    run_art_viewer();
    left = m.now();
  }
  // Starts the viewer at `row` (the program never does, but the position is its own).
  void start_at(int row) {
    scroll_row = std::uint8_t(row);
    start_address = std::uint16_t(160 + 80 * row);
  }
};

TEST_F(ArtViewer, StartsAtTheTopWithTheArtAndTheBand) {
  pc::FarPtr before = m.vector(9);
  run(200 * kMs);
  EXPECT_EQ(scroll_row, 0);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().top, 0);
  // the band shows from the start-up on, up to Esc
  auto first = std::find_if(frames.begin(), frames.end(), [](const Shown& f) { return f.band; });
  auto last = std::find_if(first, frames.end(), [](const Shown& f) { return !f.band; });
  // The split may take a few frames to be set up, so the band can come as late as the fourth; from
  // there no frame may lose it.
  EXPECT_LT(first - frames.begin(), 4);
  EXPECT_EQ(last, frames.end());
  // 71 rows of 80 cells, from row 2 on. A cell is two bytes with the character in the low one, so
  // the mask drops the attribute.
  for (int i = 0; i < 5680; ++i)
    ASSERT_EQ(m.mem.w(0xB800, std::uint16_t(2 * (160 + i))) & 0xFF, 0x20) << "a clean mode 3 after Esc";
  EXPECT_EQ(m.vector(9), before) << "the keyboard handler is given back";
  EXPECT_EQ(vga.crtc.line_compare(), 0x3FF);
}

// Line compare has ten bits: 0 to 7 in register 0x18, bit 8 in bit 4 of 0x07, bit 9 in bit 6 of
// 0x09. A 0 in the value clears its overflow bit, a 1 leaves it as it was: 0x17C keeps 0x1F but
// turns 0x4F into 0x0F.
TEST_F(ArtViewer, LineCompareOnlyEverClearsTheOverflowBits) {
  struct Case {
    std::uint8_t overflow, max_scan;  // registers 0x07 and 0x09 before
    std::uint16_t value;
    std::uint8_t want_overflow, want_max_scan;
  } cases[] = {
      {0x1F, 0x4F, 0x17C, 0x1F, 0x0F},  // mode 3's values and 380
      {0x1F, 0x4F, 0x07C, 0x0F, 0x0F},
      {0x1F, 0x4F, 0x37C, 0x1F, 0x4F},
      {0x0F, 0x0F, 0x37C, 0x0F, 0x0F},  // bits 8 and 9 never set them
  };
  vga.crtc.set(0x11, 0);  // registers 0-7 unprotected
  for (const Case& c : cases) {
    vga.crtc.set(0x07, c.overflow);
    vga.crtc.set(0x09, c.max_scan);
    set_line_compare(c.value);
    EXPECT_EQ(vga.crtc.reg(0x07), c.want_overflow) << std::hex << c.value;
    EXPECT_EQ(vga.crtc.reg(0x09), c.want_max_scan) << std::hex << c.value;
    EXPECT_EQ(vga.crtc.reg(0x18), 0x7C);
  }
}

// A page is 20 rows and the last position is 51. Page Up from 25 gives 5, but from 24 it gives 0,
// not 4; Page Down from 32 stops at 51. Of the keypad's codes only Up and Down move the art.
TEST_F(ArtViewer, KeysMoveByTheirRules) {
  struct Case {
    int from;
    std::uint16_t key;
    int to;
  } cases[] = {
      {0, kGreyUp, 0},     {0, kGreyHome, 0},   {0, kGreyPgUp, 0},   {51, kGreyDown, 51}, {51, kGreyEnd, 51},
      {51, kGreyPgDn, 51}, {5, kGreyUp, 4},     {5, kPadUp, 4},      {5, kGreyDown, 6},   {5, kPadDown, 6},
      {24, kGreyPgUp, 0},  {25, kGreyPgUp, 5},  {20, kGreyPgUp, 0},  {31, kGreyPgDn, 51}, {32, kGreyPgDn, 51},
      {10, kGreyPgDn, 30}, {10, kGreyHome, 0},  {10, kGreyEnd, 51},  {10, kPadHome, 10},  {10, kPadEnd, 10},
      {10, kPadPgUp, 10},  {10, kPadPgDn, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " key " + std::to_string(c.key));
    m.wait(100 * kMs);  // the last Esc let go
    std::fill(std::begin(key_state), std::end(key_state), 0);
    start_at(c.from);
    frames.clear();
    pc::Time t = m.now();
    press(c.key, t + 10 * kMs);
    press(kEsc, t + 400 * kMs);
    run_art_viewer();
    EXPECT_EQ(scroll_row, c.to);
    EXPECT_EQ(start_address, 160 + 80 * c.to);
    ASSERT_GT(frames.size(), 2u);
    EXPECT_EQ(frames.back().top, 16 * c.to) << "the last frame before Esc";
  }
}

TEST_F(ArtViewer, RowsScrollTwoScanLinesEveryFrame) {
  struct Case {
    int from;
    std::uint16_t key;
    int step;  // scan lines per frame
  } cases[] = {{0, kGreyDown, 2}, {40, kGreyUp, -2}, {0, kPadDown, 2}, {40, kPadUp, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " key " + std::to_string(c.key));
    m.wait(100 * kMs);
    std::fill(std::begin(key_state), std::end(key_state), 0);
    start_at(c.from);
    frames.clear();
    pc::Time t = m.now();
    press(c.key, t + 50 * kMs, 1500 * kMs);  // held: it repeats as well
    press(kEsc, t + 1700 * kMs);
    run_art_viewer();
    std::size_t shown = 0;  // the first frame after the start-up's start address
    while (shown < frames.size() && frames[shown].top != 16 * c.from) ++shown;
    std::vector<int> steps;
    for (std::size_t i = shown + 1; i < frames.size(); ++i) {
      ASSERT_TRUE(frames[i].band) << "frame " << i;
      steps.push_back(frames[i].top - frames[i - 1].top);
    }
    // while the key is held every frame moves the art by one step, none jumps
    auto first = std::find(steps.begin(), steps.end(), c.step);
    // base() of the reverse search is one past the last matching step, so first to last spans the
    // whole movement and a pause inside it fails the check below.
    auto last = std::find(steps.rbegin(), steps.rend(), c.step).base();
    ASSERT_LT(first, last);
    EXPECT_TRUE(std::all_of(first, last, [&](int d) { return d == c.step; }));
    EXPECT_TRUE(std::all_of(last, steps.end(), [](int d) { return d == 0; }));
    int rows = c.step > 0 ? scroll_row - c.from : c.from - scroll_row;
    // A row is 16 scan lines, at 2 a frame. The key is held for 1.5 s, about 105 frames at 70 Hz
    // or 13 rows, so a start at 0 or 40 keeps clear of the far end.
    EXPECT_EQ(last - first, 8 * rows) << "one text row per eight frames";
    EXPECT_GT(rows, 10);
  }
}

// Each pair is two neighbours in the order Up, Down, Home, End, Page Up, Page Down, and the target
// is where the first alone leads. The 60 ms hold is shorter than the eight frames of one row, so
// Up and Down move a single row.
TEST_F(ArtViewer, EarlierKeysInTheTestOrderWin) {
  struct Case {
    int from;
    std::uint16_t held[2];
    int to;
  } cases[] = {
      {10, {kGreyUp, kGreyDown}, 9},
      {10, {kGreyDown, kGreyHome}, 11},
      {10, {kGreyHome, kGreyEnd}, 0},
      {10, {kGreyEnd, kGreyPgUp}, 51},
      {30, {kGreyPgUp, kGreyPgDn}, 10},
  };
  for (const Case& c : cases) {
    m.wait(100 * kMs);
    std::fill(std::begin(key_state), std::end(key_state), 0);
    start_at(c.from);
    pc::Time t = m.now();
    // the first key outlasts the second, so nothing else is seen in between
    press(c.held[0], t + 10 * kMs, 60 * kMs);
    press(c.held[1], t + 15 * kMs, 30 * kMs);
    press(kEsc, t + 400 * kMs);
    run_art_viewer();
    EXPECT_EQ(scroll_row, c.to) << "from " << c.from;
  }
}

// Up moves nothing at the top row but still comes before Esc in the viewer's tests. Esc is down
// from 100 to 500 ms, Up until 310 ms, so the end must fall just after 310; the 20 ms allowed are
// a little more than one frame.
TEST_F(ArtViewer, EscIsUnseenWhileAnEdgeKeyIsHeld) {
  pc::Time t = m.now();
  press(kGreyUp, t + 10 * kMs, 300 * kMs);
  press(kEsc, t + 100 * kMs, 400 * kMs);
  run_art_viewer();
  EXPECT_GE(m.now(), t + 310 * kMs) << "Esc counts once Up is let go";
  EXPECT_LT(m.now(), t + 330 * kMs);
}

}  // namespace
