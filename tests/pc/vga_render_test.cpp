#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/vga.h"
#include "vga_waits.h"

namespace pc {
namespace {

using namespace vga_beam;

void set_crtc(Machine& m, std::uint8_t index, std::uint8_t value) { m.out16(0x3D4, std::uint16_t(index | value << 8)); }

void set_start_address(Machine& m, std::uint16_t a) {
  set_crtc(m, 0x0C, std::uint8_t(a >> 8));
  set_crtc(m, 0x0D, std::uint8_t(a));
}

void set_line_compare(Machine& m, int line) {
  set_crtc(m, 0x18, std::uint8_t(line));
  m.out(0x3D4, 0x07);
  m.out(0x3D5, std::uint8_t((m.in(0x3D5) & ~0x10) | (line >> 4 & 0x10)));
  m.out(0x3D4, 0x09);
  m.out(0x3D5, std::uint8_t((m.in(0x3D5) & ~0x40) | (line >> 3 & 0x40)));
}

void cursor_shape(Machine& m, std::uint16_t cx) {
  Regs r;
  r.ax = 0x0100;
  r.cx = cx;
  m.interrupt(0x10, r);
}

void put_cell(Machine& m, int cell, std::uint8_t ch, std::uint8_t attr) {
  m.mem.b(0xB800, std::uint16_t(cell * 2)) = ch;
  m.mem.b(0xB800, std::uint16_t(cell * 2 + 1)) = attr;
}

// The 8-bit colour of a pixel.
std::array<std::uint8_t, 3> pixel(const Frame& f, int x, int y) {
  const std::uint8_t* p = &f.rgb[std::size_t((y * f.width + x) * 3)];
  return {p[0], p[1], p[2]};
}

constexpr std::array<std::uint8_t, 3> kBlack{0, 0, 0}, kGrey{170, 170, 170}, kBlue{0, 0, 170},
    kYellow{255, 255, 85}, kBrown{170, 85, 0};

TEST(VgaScan, SplitScreenStartAddressAndPresetRowScan) {
  Machine m;
  Vga& v = install_vga(m);
  set_start_address(m, 160);
  set_crtc(m, 0x08, 5);
  set_line_compare(m, 380);
  struct Case {
    int line;
    Vga::LineSource shows;
  } cases[] = {
      {0, {160, 5}},   {10, {160, 15}},  {11, {240, 0}},  {379, {2080, 0}},  {380, {2080, 1}},
      {381, {0, 0}},   {396, {0, 15}},   {397, {80, 0}},  {399, {80, 2}},
  };
  Vga::LineSources lines = v.line_sources();
  for (const Case& c : cases) EXPECT_EQ(lines[std::size_t(c.line)], c.shows) << "line " << c.line;

  cursor_shape(m, 0x2000);
  put_cell(m, 0, 0xDB, 0x0E);  // a yellow block in the first cell of memory
  Frame f = v.render();
  for (int y = 0; y < 400; ++y)
    EXPECT_EQ(pixel(f, 4, y) == kYellow, y >= 381 && y <= 396) << "line " << y;
}

// A scroller's frames: the offset in scan lines each displayed frame shows against
// start address kBase with preset row scan 0 (a text row is 80 cells, 16 lines).
class SmoothScroll : public ::testing::Test {
 protected:
  static constexpr std::uint16_t kBase = 800;

  void start_at(std::uint16_t address) {
    set_start_address(m, address);
    m.wait(30 * kMillisecond);
    v.on_frame = [this](std::uint64_t n) {
      Vga::LineSource top = v.line_sources()[0];
      offsets[n] = (top.address - kBase) / 80 * 16 + top.row_scan;
    };
  }
  void expect_frames(std::uint64_t first, const std::vector<int>& expected) {
    m.wait_until(Vga::frame_end(first + expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(offsets[first + i], expected[i]) << "frame " << i + 1 << " of the sequence";
  }

  Machine m;
  Vga& v = install_vga(m);
  std::map<std::uint64_t, int> offsets;
};

TEST_F(SmoothScroll, DownMovesTwoLinesEveryFrame) {
  start_at(kBase);
  std::uint64_t first = 0;  // the frame whose line 0 had just started at the first write
  for (int prs = 2; prs <= 14; prs += 2) {
    test::wait_first_line(m);
    if (!first) first = beam_at(m.now()).frame;
    set_crtc(m, 0x08, std::uint8_t(prs));
  }
  test::wait_retrace_start(m);  // just after the latch: the next frame keeps the old address
  set_start_address(m, kBase + 80);
  test::wait_first_line(m);
  set_crtc(m, 0x08, 0);
  expect_frames(first, {0, 2, 4, 6, 8, 10, 12, 14, 16, 16, 16});
}

TEST_F(SmoothScroll, UpMovesTwoLinesEveryFrameAfterOneStill) {
  start_at(kBase + 80);
  test::wait_retrace_start(m);
  std::uint64_t first = beam_at(m.now()).frame + 1;  // the next frame is the first of the sequence
  set_start_address(m, kBase);
  for (int prs = 14; prs >= 2; prs -= 2) {
    test::wait_first_line(m);
    set_crtc(m, 0x08, std::uint8_t(prs));
  }
  test::wait_first_line(m);
  set_crtc(m, 0x08, 0);
  expect_frames(first, {16, 14, 12, 10, 8, 6, 4, 2, 0, 0});
}

TEST(VgaText, CellsThroughFontAttributeControllerAndDac) {
  Machine m;
  Vga& v = install_vga(m);
  cursor_shape(m, 0x2000);
  put_cell(m, 0, 0xDB, 0x1E);  // full block, yellow on blue: C0-DF fill the 9th column
  put_cell(m, 1, 0xB1, 0x1E);  // a shade: the 9th column is background
  put_cell(m, 2, ' ', 0x60);   // brown is DAC 14h through the palette
  Frame f = v.render();
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 400);
  EXPECT_TRUE(f.text_mode);
  EXPECT_EQ(pixel(f, 0, 0), kYellow);
  EXPECT_EQ(pixel(f, 8, 15), kYellow);
  EXPECT_EQ(pixel(f, 9 + 8, 0), kBlue);
  EXPECT_EQ(pixel(f, 18 + 4, 7), kBrown);
  EXPECT_EQ(pixel(f, 27, 0), kBlack);
  EXPECT_EQ(f.raw[0], 0xDB);
  EXPECT_EQ(f.raw[1], 0x1E);
  EXPECT_EQ(f.raw.size(), 4000u);
  for (int y = 0; y < 16; ++y) {  // the shade's glyph row by row
    std::uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) bits |= std::uint8_t((pixel(f, 9 + x, y) == kYellow) << (7 - x));
    EXPECT_EQ(bits, v.font[0xB1 * 32 + std::size_t(y)]) << "row " << y;
  }
}

TEST(VgaText, CursorShapesAreTakenLiterally) {
  struct Case {
    std::uint16_t shape;
    int first, last;  // rows that show the cursor; first > last: none
  } cases[] = {{0x2607, 1, 0}, {0x0800, 1, 0}, {0x0506, 5, 6}, {0x0D0E, 13, 14}, {0x000F, 0, 15}};
  for (const Case& c : cases) {
    Machine m;
    Vga& v = install_vga(m);
    cursor_shape(m, c.shape);
    Frame f = v.render();
    for (int y = 0; y < 16; ++y)
      EXPECT_EQ(pixel(f, 4, y) == kGrey, y >= c.first && y <= c.last) << std::hex << c.shape << " row " << y;
  }
}

TEST(VgaText, CharactersAndCursorBlinkEvery16Frames) {
  Machine m;
  Vga& v = install_vga(m);
  put_cell(m, 1, 0xDB, 0x87);  // blinking grey block
  std::map<std::uint64_t, std::pair<bool, bool>> shown;  // frame: block lit, cursor lit
  v.on_frame = [&](std::uint64_t n) {
    Frame f = v.render();
    shown[n] = {pixel(f, 12, 8) == kGrey, pixel(f, 4, 13) == kGrey};
  };
  m.wait(Vga::frame_end(70) - m.now());
  for (std::uint64_t n = 1; n <= 70; ++n) {
    bool on = (n - 1) / 16 % 2 == 0;
    EXPECT_EQ(shown[n], std::make_pair(on, on)) << "frame " << n;
  }
}

// Each displayed line shows the registers as the beam found them: a change on line 200
// of a frame shows from line 200 down, and in the whole of the next frame.
TEST(VgaBeam, ARegisterChangeDuringTheFrameShowsFromItsLineOn) {
  constexpr std::array<std::uint8_t, 3> kWhite{255, 255, 255};
  struct Case {
    const char* what;
    void (*change)(Machine&);
    int above, below;  // lines of column 0 just above and below the change
    std::array<std::uint8_t, 3> colour;
  };
  const Case cases[] = {
      {"the DAC entry of the background",
       [](Machine& m) {
         m.out(0x3C8, 0x00);
         for (int i = 0; i < 3; ++i) m.out(0x3C9, 63);
       },
       199, 200, kWhite},
      {"the attribute palette (written while the screen is off)",
       [](Machine& m) {
         m.in(0x3DA);
         m.out(0x3C0, 0x00);
         m.out(0x3C0, 0x3F);
         m.out(0x3C0, 0x20);
       },
       199, 200, kWhite},
      {"the cursor switched on through the CRTC (row 12: lines 192-207)", [](Machine& m) { set_crtc(m, 0x0A, 0x00); },
       195, 203, kGrey},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Machine m;
    Vga& v = install_vga(m);
    for (int cell = 0; cell < 80 * 25; ++cell) put_cell(m, cell, ' ', 0x07);
    set_crtc(m, 0x0A, 0x20);  // a full block cursor, off, in column 0 of row 12
    set_crtc(m, 0x0B, 0x0F);
    set_crtc(m, 0x0E, 0x03);
    set_crtc(m, 0x0F, 0xC0);
    std::map<std::uint64_t, Frame> frames;
    v.on_frame = [&](std::uint64_t n) { frames[n] = v.render(); };
    // frame 2 for the change: frame 1 starts with the cursor's blink phase on as well
    m.wait_until(frame_line_time(2, 200) + kMicrosecond);
    k.change(m);
    m.wait_until(frame_line_time(4, 0));
    EXPECT_EQ(pixel(frames.at(2), 0, k.above), kBlack) << "line " << k.above;
    EXPECT_EQ(pixel(frames.at(2), 0, k.below), k.colour) << "line " << k.below;
    EXPECT_EQ(pixel(frames.at(3), 0, k.above), k.colour) << "the next frame, line " << k.above;
  }
}

TEST(VgaBeam, OutsideTheFrameCallbackEveryLineShowsTheRegistersAsTheyAre) {
  Machine m;
  Vga& v = install_vga(m);
  for (int cell = 0; cell < 80 * 25; ++cell) put_cell(m, cell, ' ', 0x07);
  m.wait_until(frame_line_time(2, 200));
  m.out(0x3C8, 0x00);
  for (int i = 0; i < 3; ++i) m.out(0x3C9, 63);
  Frame f = v.render();
  EXPECT_NE(pixel(f, 0, 0), kBlack);
  EXPECT_NE(pixel(f, 0, 399), kBlack);
}

TEST(VgaText, TheTextCaptureFollowsTheSplit) {
  Machine m;
  Vga& v = install_vga(m);
  for (int row = 0; row < 60; ++row)
    for (int col = 0; col < 80; ++col) put_cell(m, row * 80 + col, std::uint8_t('A' + row % 26), 0x07);
  set_start_address(m, 10 * 80);  // the upper window from row 10
  set_line_compare(m, 380);       // the lower one (row 0) from line 381
  m.wait_until(frame_line_time(3, 0));
  Frame f = v.render();
  for (int row = 0; row < 23; ++row) EXPECT_EQ(f.raw[std::size_t(row * 160)], 'A' + (row + 10) % 26) << "row " << row;
  // row 23's lines 368-383 are mostly the upper window's; row 24 (384-399) is the lower
  EXPECT_EQ(f.raw[23 * 160], 'A' + 33 % 26);
  EXPECT_EQ(f.raw[24 * 160], 'A');
}

TEST(VgaGraphics, Mode13hPixelsThroughTheDac) {
  Machine m;
  Vga& v = install_vga(m);
  Regs r;
  r.ax = 0x0013;
  m.interrupt(0x10, r);
  m.mem.b(0xA000, 0) = 0x28;              // red in the default palette
  m.mem.b(0xA000, 320 * 199 + 319) = 0x0F;  // white
  m.out(0x3C8, 0x0F);
  for (std::uint8_t c : {10, 20, 30}) m.out(0x3C9, c);
  Frame f = v.render();
  ASSERT_FALSE(f.text_mode);
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 200);
  EXPECT_EQ(pixel(f, 0, 0), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(f, 319, 199), (std::array<std::uint8_t, 3>{40, 81, 121}));
  ASSERT_EQ(f.raw.size(), 64000u + 768u);
  EXPECT_EQ(f.raw[320 * 199 + 319], 0x0F);
  EXPECT_EQ(f.raw[64000 + 0x0F * 3 + 2], 30);
  Vga::LineSources lines = v.line_sources();
  EXPECT_EQ(lines[398].address, lines[399].address) << "each pixel row is scanned twice";
  EXPECT_EQ(lines[399].address, 199 * 80);
}

// A frame rendered into an old one (the window hands its frames' buffers back) keeps
// nothing of the old picture.
TEST(VgaFrames, AFrameRenderedIntoAnOldOneIsTheWholeNewPicture) {
  using Step = void (*)(Machine&);
  Step text = [](Machine& m) {
    Regs r;
    r.ax = 0x0003;
    m.interrupt(0x10, r);
    for (int cell = 0; cell < 80 * 25; ++cell) put_cell(m, cell, std::uint8_t(cell), std::uint8_t(cell * 7));
  };
  Step mode13h = [](Machine& m) {
    Regs r;
    r.ax = 0x0013;
    m.interrupt(0x10, r);
    for (std::uint16_t a = 0; a < 64000; ++a) m.mem.b(0xA000, a) = std::uint8_t(a * 3 + 1);
  };
  Step off = [](Machine& m) {  // the palette address source cleared: black
    m.in(0x3DA);
    m.out(0x3C0, 0x00);
  };
  const struct {
    const char* what;
    std::vector<Step> before;
    std::vector<Step> now;
  } cases[] = {
      {"text after mode 13h", {mode13h}, {text}},
      {"mode 13h after text", {text}, {mode13h}},
      {"text switched off", {text}, {text, off}},
      {"mode 13h switched off", {mode13h}, {mode13h, off}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    Vga& v = install_vga(m);
    for (Step s : c.before) s(m);
    Frame reused = v.render();
    for (Step s : c.now) s(m);
    v.render(reused);
    Frame fresh = v.render();
    EXPECT_EQ(reused.text_mode, fresh.text_mode);
    EXPECT_EQ(reused.width, fresh.width);
    EXPECT_EQ(reused.height, fresh.height);
    EXPECT_EQ(reused.rgb, fresh.rgb);
    EXPECT_EQ(reused.raw, fresh.raw);
  }
}

}  // namespace
}  // namespace pc
