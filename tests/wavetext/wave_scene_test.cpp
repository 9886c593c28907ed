/*
 * Runs the wave scene on an emulated machine and checks its palette, its caption timing and each
 * pixel of chosen frames. set_up_only() comes first in each test: it runs the scene's set-up
 * without drawing a frame, after which wave_frame() is called one frame at a time. Expected
 * captions are drawn into a separate probe frame, and the last test keeps a plain model in step
 * with the scene. The scene's phase, depth and caption index are shared state that the tests read
 * and, for the phase, set.
 */
#include "wavetext/wave_scene.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/vga.h"
#include "wavetext/graphics.h"
#include "tests/wavetext/wave_model.h"

extern const unsigned char caption_font_bin[];

namespace {

constexpr std::uint16_t kFrame = 0x5000;
constexpr std::uint16_t kFont = 0x7000;
constexpr std::uint16_t kProbe = 0x6000;  // a frame to draw the expected caption in

struct WaveScene : ::testing::Test {
  // Declared first because run and keys are both built from it.
  pc::Machine m;
  pc::Run run{m};
  pc::Keyboard& keys = pc::install_keyboard(m);
  WaveScene() {
    pc::install_vga(m);
    m.mem.write(pc::FarPtr{kFont, 0}, caption_font_bin, 4096);
    caption_font = pc::FarPtr{kFont, 0};
    // A fill other than 0 makes the scene's own clearing of the frame visible.
    m.mem.fill(pc::FarPtr{kFrame, 0}, 0x55, 64000);
  }
  // The set-up with Esc down, so that no frame is drawn; then Esc let go.
  void set_up_only() {
    keys.key_down(0x01);
    m.wait(5 * pc::kMillisecond);
    run_wave_scene(kFrame);
    keys.key_up(0x01);
    m.wait(5 * pc::kMillisecond);
  }
  std::uint8_t screen(int x, int y) { return m.mem.b(kScreen, std::uint16_t(y * 320 + x)); }
};

TEST_F(WaveScene, EscAlreadyDownDrawsNothingButLoadsThePalette) {
  set_up_only();
  EXPECT_EQ(phase, 0);
  for (std::uint16_t o = 0; o < 64000; ++o) {
    ASSERT_EQ(m.mem.b(kScreen, o), 0) << "the screen is black";
    ASSERT_EQ(m.mem.b(kFrame, o), 0) << "the frame is cleared once";
  }
  // The entries sit on both sides of the ramp's changes, such as 63 and 64 or 93 and 94, and
  // around entry 100, the caption colour, which stands out as full white.
  struct Entry {
    int index, red, green, blue;
  } entries[] = {{0, 0, 0, 0},     {1, 0, 0, 1},      {33, 16, 16, 33},  {63, 31, 31, 63},
                 {64, 33, 23, 63}, {92, 61, 51, 63},  {93, 62, 52, 63},  {94, 63, 59, 63},
                 {99, 63, 59, 63}, {100, 63, 63, 63}, {101, 63, 59, 63}, {124, 63, 59, 63}};
  for (const Entry& e : entries) {
    std::uint16_t r, g, b;
    get_dac(std::uint16_t(e.index), &r, &g, &b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{e.red, e.green, e.blue})) << "entry " << e.index;
  }
  EXPECT_EQ(font_data, caption_font);
  EXPECT_EQ(font_height, 16);
}

TEST_F(WaveScene, CaptionsFlyInTurnAndTheEdgeRowsStayBlack) {
  set_up_only();
  // Depth falls by 20 a frame, from 600 to 600 - 35 * 20 = -100 at frame 36. Each of the three
  // captions thus takes 36 frames, and the first returns at frame 109.
  struct Shown {
    int frame, caption, depth;
  } shown[] = {{1, 0, 600}, {2, 0, 580}, {36, 0, -100}, {37, 1, 600}, {73, 2, 600}, {109, 0, 600}, {110, 0, 580}};
  std::size_t next = 0;
  for (int n = 1; n <= 110; ++n) {
    wave_frame(kFrame);
    // the caption of this frame, drawn alone over a sentinel
    bool check = next < std::size(shown) && shown[next].frame == n;
    for (int y : {0, 199}) {
      for (int x = 0; x < 320; ++x) {
        if (screen(x, y) == 0) continue;
        ASSERT_TRUE(screen(x, y) == 100) << "frame " << n << ": row " << y << " holds only caption dots";
      }
    }
    if (!check) continue;
    const Shown& s = shown[next++];
    SCOPED_TRACE("frame " + std::to_string(n));
    // The caption draws both black and colour 100, so the background must be neither; bytes still
    // 0x55 were not drawn and are skipped below.
    m.mem.fill(pc::FarPtr{kProbe, 0}, 0x55, 64000);
    draw_text_projected(-242, 78, std::int16_t(s.depth), 100, 4, 3, captions[s.caption], kProbe);
    int written = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        std::uint8_t want = m.mem.b(kProbe, std::uint16_t(y * 320 + x));
        if (want == 0x55) continue;
        ++written;
        ASSERT_EQ(screen(x, y), want) << x << "," << y;
      }
    // At depth -100 the top of the text projects to 78 * 200 / 100 + 100 = 256, below the last
    // row.
    if (s.depth <= -60) {
      EXPECT_EQ(written, 0) << "the caption has left the screen";
    } else {
      EXPECT_GT(written, 100);
    }
  }
  // Guards against listed frames being passed over unchecked.
  EXPECT_EQ(next, std::size(shown));
  EXPECT_EQ(phase, 110);
}


// The program's frames against the plain model, from the first frame on and across the
// phase's wrap, where the sine arguments jump.
TEST_F(WaveScene, FieldAndBlurAreThePlainModelsFrameForFrame) {
  set_up_only();
  std::vector<std::uint8_t> model(64000, 0);
  auto check_frames = [&](int count) {
    for (int n = 0; n < count; ++n) {
      // Taken before wave_frame(), which moves these values on.
      std::int16_t start_phase = phase;
      std::int16_t start_depth = depth;
      std::uint16_t start_caption = caption_index;
      wave_model::draw_field(model.data(), start_phase);
      // The model clears these rows after drawing the field and before the blur, so field points
      // there cannot spread.
      for (int y : {0, 199, 198, 130}) std::fill_n(model.begin() + y * 320, 320, 0);
      wave_model::blur(model.data());
      m.mem.write(pc::FarPtr{kProbe, 0}, model.data(), 64000);
      draw_text_projected(-242, 78, start_depth, 100, 4, 3, captions[start_caption], kProbe);
      // The caption goes back into the model because the next frame's blur starts from the picture
      // that includes it.
      for (std::uint16_t o = 0; o < 64000; ++o) model[o] = m.mem.b(kProbe, o);
      wave_frame(kFrame);
      for (std::uint16_t o = 0; o < 64000; ++o)
        ASSERT_EQ(screen(o % 320, o / 320), model[o]) << "phase " << start_phase << " at " << o % 320 << "," << o / 320;
    }
  };
  check_frames(12);
  // Five frames start at phases 32763 to 32767, and the last three after the 16-bit wrap, at
  // -32768 to -32766.
  phase = 32763;
  check_frames(8);
}

}  // namespace
